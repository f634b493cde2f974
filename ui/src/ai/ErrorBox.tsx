// The AI panel's error box: the failure's text and a button that repeats the request.

import { AlertCircle, RotateCcw } from "lucide-react";

export function ErrorBox({ message, onRetry }: { message: string; onRetry(): void }) {
  return (
    <div className="ai-error" role="alert">
      <AlertCircle size={16} className="ai-error__icon" aria-hidden />
      <span className="ai-error__text">{message}</span>
      <button type="button" className="button ai-small-button" onClick={onRetry}>
        <RotateCcw size={14} aria-hidden /> Retry
      </button>
    </div>
  );
}
