// Errors nobody handled: written to the console and sent to the host's error log, so
// failures in the field leave a trace. Failures of the log call itself are ignored.

import type { HostBridge } from "../core/hostBridge";

type ErrorLog = Pick<HostBridge, "logError">;

export function sendToErrorLog(bridge: ErrorLog, message: string, stack: string, componentStack: string) {
  try {
    bridge.logError(message ?? "", stack ?? "", componentStack ?? "").catch(() => {});
  } catch {
    // The host may be unreachable; the console already has the error.
  }
}

/** Any rejection value as an error: a value that is not one becomes an error with its text. */
export function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

/** Reports an error caught by a flow that has no user-facing message for it. */
export function reportUnhandledRejection(bridge: ErrorLog, reason: unknown): void {
  const error = asError(reason);
  console.error("[UnhandledRejection]", error.message, error.stack);
  sendToErrorLog(bridge, error.message, error.stack ?? "", "");
}

/** Installs the window's capture of uncaught errors and unhandled rejections; returns its removal. */
export function installGlobalErrorCapture(target: Window, bridge: ErrorLog): () => void {
  const onError = (event: ErrorEvent) => {
    if (!event.error) return;
    const error = asError(event.error);
    console.error("[GlobalError]", error.message, error.stack);
    sendToErrorLog(bridge, error.message, error.stack ?? "", "");
  };
  const onRejection = (event: PromiseRejectionEvent) => reportUnhandledRejection(bridge, event.reason);
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
