// Whisper models for the window's transcriptions, in the test home's model cache.
// The hub here serves OpenAI's checkpoints but no ready CTranslate2 conversions, so
// backend/testing/stand_in_hub.py converts tiny and base once (kept in .cache/ of the checkout)
// and lays them out in the private cache as a download would, so "tiny" and "base" load by
// name without the network. Suites that need them skip with the reason when they cannot be had.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { repoRoot } from "./app.mjs";

let prepared = null;

/** false when the models are ready, otherwise why they are not (for `describe`'s `skip`). */
export function speechModelsSkip() {
  if (prepared === null) {
    const python = path.join(repoRoot, ".venv", "bin", "python");
    const script = path.join(repoRoot, "backend", "testing", "stand_in_hub.py");
    const done = spawnSync(python, [script, "tiny", "base"], { encoding: "utf8" });
    prepared =
      done.status === 0
        ? false
        : `no Whisper model for the window: ${(done.stderr || done.error || "").trim()}`;
  }
  return prepared;
}
