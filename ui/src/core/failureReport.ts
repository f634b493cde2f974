// How a failed user action is told: the details go to the console and the user reads
// "{what failed}: {message}" in a message box. A text that sends the user to the console
// ("… Check the console for details.") carries the error's message beneath it, which the
// message box shows apart, selectable for copying.

export const CONSOLE_HINT = "Check the console for details.";
const DETAIL_SEPARATOR = "\n\n";

export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Writes "{what}:" and the error to the console and shows "{what}: {message}". */
export function reportFailure(showMessage: (text: string) => void, what: string, error: unknown): void {
  console.error(`${what}:`, error);
  showMessage(`${what}: ${errorMessage(error)}`);
}

/** The message for a text ending in CONSOLE_HINT: the text, an empty line, the error's message. */
export function withConsoleDetail(text: string, error: unknown): string {
  const detail = errorMessage(error).trim();
  return detail === "" ? text : `${text}${DETAIL_SEPARATOR}${detail}`;
}

/**
 * Splits a message box's text into what failed and the detail beneath it: the detail is what
 * follows the console hint and an empty line; other texts have none.
 */
export function splitConsoleDetail(message: string): { text: string; detail: string | null } {
  const marker = `${CONSOLE_HINT}${DETAIL_SEPARATOR}`;
  const at = message.indexOf(marker);
  if (at < 0) return { text: message, detail: null };
  const detail = message.slice(at + marker.length).trim();
  return { text: message.slice(0, at + CONSOLE_HINT.length), detail: detail === "" ? null : detail };
}
