// A host bridge's protection calls for tests: every encrypt call is recorded and, when
// `holdEncryptions` is set, waits until the test answers it, in any order.

import { deferred, type Deferred } from "../../shell/testing/fakeHostBridge";

/** Not the clear text, but reversible: enough to tell protected entries apart. */
export const seal = (text: string) => `sealed:${[...text].reverse().join("")}`;
const unseal = (text: string) => {
  if (!text.startsWith("sealed:")) throw new Error("decrypt error: not a protected text");
  return [...text.slice("sealed:".length)].reverse().join("");
};

export interface FakeKeyBridge {
  encryptString(data: string): Promise<string>;
  decryptString(encrypted: string): Promise<string>;
  encryptCalls: string[];
  /** Encryptions waiting for the test (only while `holdEncryptions` is set). */
  held: Array<{ data: string; answer: Deferred<string> }>;
  holdEncryptions: boolean;
  encryptError: Error | null;
}

export function createFakeKeyBridge(): FakeKeyBridge {
  const fake: FakeKeyBridge = {
    encryptCalls: [],
    held: [],
    holdEncryptions: false,
    encryptError: null,
    async encryptString(data) {
      fake.encryptCalls.push(data);
      if (fake.encryptError) throw fake.encryptError;
      if (!fake.holdEncryptions) return seal(data);
      const answer = deferred<string>();
      fake.held.push({ data, answer });
      return answer.promise;
    },
    async decryptString(encrypted) {
      return unseal(encrypted);
    },
  };
  return fake;
}

/** Answers a held encryption as the host would. */
export function releaseEncryption(fake: FakeKeyBridge, position: number): void {
  const { data, answer } = fake.held[position];
  answer.resolve(seal(data));
}
