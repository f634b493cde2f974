// Catches errors raised while drawing any view: logs them to the console and the host's
// error log, and replaces the window's content with a screen that offers a reload. The
// host's autosave is left alone, so the recovery prompt offers it after the reload.

import { Component, type ErrorInfo, type ReactNode } from "react";
import { TriangleAlert } from "lucide-react";
import type { HostBridge } from "../core/hostBridge";
import { sendToErrorLog } from "./errorCapture";

export interface ErrorBoundaryProps {
  bridge: Pick<HostBridge, "logError">;
  /** Reloads the user interface. */
  reload(): void;
  /** Empties the persistent settings and the per-window store. */
  clearStoredData(): void;
  children: ReactNode;
}

interface ErrorBoundaryState {
  error: Error | null;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("ErrorBoundary caught:", error, info.componentStack);
    const message = error instanceof Error ? error.message : String(error);
    const stack = error instanceof Error ? (error.stack ?? "") : "";
    sendToErrorLog(this.props.bridge, message, stack, info.componentStack ?? "");
  }

  override render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="error-screen" role="alert">
        <TriangleAlert className="error-screen__icon" size={48} aria-hidden="true" />
        <h1>Something went wrong</h1>
        <p>An unexpected error occurred. Your work may still be recoverable.</p>
        <details className="error-screen__details">
          <summary>Error details</summary>
          <pre>
            {error.message}
            {"\n"}
            {error.stack ?? ""}
          </pre>
        </details>
        <div className="error-screen__buttons">
          <button type="button" className="button button--primary" onClick={() => this.props.reload()}>
            Reload App
          </button>
          <button
            type="button"
            className="button button--danger"
            onClick={() => {
              this.props.clearStoredData();
              this.props.reload();
            }}
          >
            Reset &amp; Clear All Data
          </button>
        </div>
      </div>
    );
  }
}
