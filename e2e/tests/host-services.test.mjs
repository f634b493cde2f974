// Host storage, protected texts, the model list and the error log, reached through the real window.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp, repoRoot } from "../lib/app.mjs";

describe("host services through the window", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
  });

  it("keeps one autosave snapshot in the data folder", async () => {
    const dataDir = path.join(
      process.env.XDG_DATA_HOME ?? path.join(os.homedir(), ".local/share"),
      "com.quillora.app",
    );
    assert.ok(existsSync(dataDir), "the window creates the data folder");
    assert.deepEqual(await invoke(app, "read_autosave", {}), { ok: true, value: null });
    const snapshot = JSON.stringify({ videoPath: "/home/user/talk.mp4", note: "Grüße" });
    assert.deepEqual(await invoke(app, "write_autosave", { data: snapshot }), { ok: true, value: null });
    assert.equal(readFileSync(path.join(dataDir, "autosave.json"), "utf8"), snapshot);
    assert.deepEqual(await invoke(app, "read_autosave", {}), { ok: true, value: snapshot });
    assert.deepEqual(await invoke(app, "delete_autosave", {}), { ok: true, value: null });
    assert.deepEqual(await invoke(app, "read_autosave", {}), { ok: true, value: null });
  });

  it("names the projects folder beside the scripts and creates it", async () => {
    const answer = await invoke(app, "get_projects_directory", {});
    assert.deepEqual(answer, { ok: true, value: path.join(repoRoot, "Projects") });
    assert.ok(existsSync(answer.value));
  });

  it("protects texts with a key from the keyring", async () => {
    const first = await invoke(app, "encrypt_string", { data: "sk-test-κλειδί" });
    const second = await invoke(app, "encrypt_string", { data: "sk-test-κλειδί" });
    assert.equal(first.ok, true, first.error);
    assert.match(first.value, /^[0-9a-f]+$/);
    assert.notEqual(first.value, second.value, "a fresh nonce for every call");
    assert.ok(!first.value.includes(Buffer.from("sk-test").toString("hex")));
    assert.deepEqual(await invoke(app, "decrypt_string", { encrypted: first.value }), {
      ok: true,
      value: "sk-test-κλειδί",
    });
  });

  it("lists models and records reported errors", async () => {
    const models = await invoke(app, "list_models", {});
    assert.equal(models.ok, true, models.error);
    assert.ok(Array.isArray(models.value));
    assert.deepEqual(
      await invoke(app, "log_error", { message: "boom in e2e", stack: "", componentStack: "" }),
      {
        ok: true,
        value: null,
      },
    );
    const stateHome = process.env.XDG_STATE_HOME ?? path.join(os.homedir(), ".local/state");
    const logDir = path.join(stateHome, "com.quillora.app", "logs");
    const logged = readdirSync(logDir)
      .map((name) => readFileSync(path.join(logDir, name), "utf8"))
      .join("\n");
    assert.match(logged, /boom in e2e/);
  });
});
