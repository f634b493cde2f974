// The shared real recording: beside the checkout, where the project's machines keep the shared
// fixtures, or where QUILLORA_SHARED_DIR says. Suites that need it skip without it.
import { existsSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./app.mjs";

const SPEECH = path.join("fixtures", "speech", "jfk.flac");
const folders = [process.env.QUILLORA_SHARED_DIR, path.join(repoRoot, "..", "shared"), "/work/shared"];

/** jfk.flac's path, or null when no shared folder holds it. */
export const REAL_SPEECH =
  folders.map((f) => f && path.join(f, SPEECH)).find((p) => p && existsSync(p)) ?? null;

/** false when the recording is there, otherwise why not (for `describe`'s or `it`'s `skip`). */
export const realSpeechSkip = () => (REAL_SPEECH ? false : "the shared real recording jfk.flac is not here");
