// How a failed user action is told: the details go to the console and the user reads
// "{what failed}: {message}" in a message box.

export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Writes "{what}:" and the error to the console and shows "{what}: {message}". */
export function reportFailure(showMessage: (text: string) => void, what: string, error: unknown): void {
  console.error(`${what}:`, error);
  showMessage(`${what}: ${errorMessage(error)}`);
}
