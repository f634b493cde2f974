// Secret settings kept in the web view's settings store only in the form the host protects
// them in (`encryptString`), under "qprj_enc_" + name.
//
// Every keystroke in a key field saves the whole key again, and the host answers those
// calls in any order. Each save takes a ticket; an answer is written only while its ticket
// is still the latest for that name, so the entry ends holding the last text typed.

import { errorMessage } from "../core/failureReport";
import type { HostBridge } from "../core/hostBridge";
import { readItem, writeItem, type SettingsStore } from "../core/store/settingsStore";
import { redactSecrets } from "./aiSettings";

export const PROTECTED_PREFIX = "qprj_enc_";

export interface ProtectedValues {
  /** Empty value: removes the entry. Otherwise stores the protected text of the value. */
  save(name: string, value: string): Promise<void>;
  /** The value, or empty text when the entry is missing, empty or cannot be unprotected. */
  load(name: string): Promise<string>;
}

export function createProtectedValues(
  settings: SettingsStore,
  bridge: Pick<HostBridge, "encryptString" | "decryptString">,
): ProtectedValues {
  const latestTicket = new Map<string, number>();
  let tickets = 0;

  return {
    async save(name, value) {
      const ticket = ++tickets;
      latestTicket.set(name, ticket);
      const key = PROTECTED_PREFIX + name;
      if (value === "") {
        try {
          settings.removeItem(key);
        } catch (error) {
          console.warn(`Could not remove the stored ${name}:`, errorMessage(error));
        }
        return;
      }
      let protectedText: unknown;
      try {
        protectedText = await bridge.encryptString(value);
      } catch (error) {
        // The entry keeps its previous text; the key typed still works for this run.
        console.warn(`Could not protect ${name}:`, redactSecrets(errorMessage(error), [value]));
        return;
      }
      if (latestTicket.get(name) !== ticket) return;
      if (typeof protectedText !== "string" || protectedText === "") {
        console.warn(`Could not protect ${name}: the host answered no protected text`);
        return;
      }
      writeItem(settings, key, protectedText);
    },

    async load(name) {
      const stored = readItem(settings, PROTECTED_PREFIX + name);
      if (stored === null || stored === "") return "";
      try {
        const value = await bridge.decryptString(stored);
        return typeof value === "string" ? value : "";
      } catch (error) {
        // Left in place: a secret store that is only locked may open it next time.
        console.warn(`Could not read the stored ${name}:`, errorMessage(error));
        return "";
      }
    },
  };
}
