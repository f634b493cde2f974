// Internal consistency checks never stop the editor: a failed check is written to the
// console as a warning and the caller protects itself.

export const ASSERTION_PREFIX = "[Assertion] (prod silenced):";

export function warnAssertion(message: string): void {
  console.warn(`${ASSERTION_PREFIX} ${message}`);
}
