// The note at the foot of the window that says what an action just did, with "Undo" when
// the action can be taken back. It does not stop the user, and goes after a while, when
// closed, or when a newer note takes its place.

import { X } from "lucide-react";
import { useEffect } from "react";
import { useServices, useShell } from "./ShellContext";

/** How long a note stays when nobody closes it. */
export const NOTICE_MS = 15_000;

export function NoticeBar() {
  const { shell } = useServices();
  const notice = useShell((state) => state.notice);
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => shell.getState().dismissNotice(notice), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [shell, notice]);
  if (!notice) return null;
  const { undo } = notice;
  return (
    <div className="notice-bar" role="status">
      <span className="notice-bar__text">{notice.text}</span>
      {undo && (
        <button
          type="button"
          className="notice-bar__button"
          onClick={() => {
            shell.getState().dismissNotice(notice);
            undo();
          }}
        >
          Undo
        </button>
      )}
      <button
        type="button"
        className="notice-bar__close"
        title="Close"
        aria-label="Close"
        onClick={() => shell.getState().dismissNotice(notice)}
      >
        <X size={14} />
      </button>
    </div>
  );
}
