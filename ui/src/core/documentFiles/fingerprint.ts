// A fingerprint of a text: its SHA-256 digest in hexadecimal. Two documents whose
// unsaved-work texts have the same fingerprint are taken to be the same; the window keeps
// the fingerprint of the saved text instead of the text (megabytes for a long transcript).

export async function fingerprint(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}
