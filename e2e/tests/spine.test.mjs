// The window, its security policy, the command registry and the shell services, driven through
// the real binary.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../lib/app.mjs";

describe("the application window", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
  });

  it("opens titled Quillora at 1400 x 900 and refuses to shrink below 1024 x 700", async () => {
    assert.equal(await app.driver.getTitle(), "Quillora");
    const rect = await app.driver.manage().window().getRect();
    assert.deepEqual([rect.width, rect.height], [1400, 900]);
    await app.driver.manage().window().setRect({ width: 600, height: 400 });
    const shrunk = await app.driver.manage().window().getRect();
    assert.ok(
      shrunk.width >= 1024 && shrunk.height >= 700,
      `window shrank to ${shrunk.width} x ${shrunk.height}`,
    );
  });

  it("enforces the content security policy", async () => {
    const result = await app.run(`
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
      let remoteFetch = "allowed";
      try { await fetch("http://example.invalid/"); } catch { remoteFetch = "blocked"; }
      const image = new Image();
      await new Promise((resolve) => { image.onerror = resolve; image.onload = resolve; image.src = "http://127.0.0.1:8000/x.png"; });
      await new Promise((resolve) => setTimeout(resolve, 200));
      return { remoteFetch, violations, evalWorks: eval("1 + 1") === 2 };
    `);
    assert.equal(result.remoteFetch, "blocked");
    assert.ok(result.violations.includes("connect-src"), JSON.stringify(result.violations));
    assert.ok(result.violations.includes("img-src"), JSON.stringify(result.violations));
    assert.equal(result.evalWorks, true);
  });

  it("answers host commands with values or the exact error texts", async () => {
    assert.deepEqual(await invoke(app, "get_backend_url", {}), { ok: true, value: "http://127.0.0.1:8000" });
    assert.deepEqual(await invoke(app, "get_backend_url", { unexpected: [1, 2] }), {
      ok: true,
      value: "http://127.0.0.1:8000",
    });
    assert.deepEqual(await invoke(app, "GET_BACKEND_URL", {}), {
      ok: false,
      error: "Command GET_BACKEND_URL not found",
    });
    assert.deepEqual(await invoke(app, "write_autosave", { data: 5 }), {
      ok: false,
      error: "invalid args `data` for command `write_autosave`: invalid type: integer `5`, expected a string",
    });
    assert.deepEqual(await invoke(app, "log_error", { message: "m", componentStack: "" }), {
      ok: false,
      error: "invalid args `stack` for command `log_error`: command log_error missing required key stack",
    });
  });

  it("rejects malformed bridge messages instead of leaving them unanswered", async () => {
    const errors = await app.run(`
      const handler = window.webkit.messageHandlers.quillora;
      const outcomes = [];
      for (const message of [42, "not json", JSON.stringify({ kind: "invoke" }),
                             JSON.stringify({ kind: "invoke", command: "get_backend_url", args: [1] })]) {
        try { await handler.postMessage(message); outcomes.push("resolved"); }
        catch (error) { outcomes.push(error.message); }
      }
      return outcomes;
    `);
    assert.equal(errors.length, 4);
    for (const error of errors) assert.match(error, /^Invalid bridge message: /);
  });

  it("answers dialogs from the automation queue and records what was asked", async () => {
    const result = await app.run(`
      const shell = window.quillora;
      await shell.automation.pushDialogAnswer("/home/user/talk.mp4");
      const opened = await shell.openDialog({ filters: [{ name: "Audio and Video Files", extensions: ["mp4", "wav"] }] });
      const pending = shell.saveDialog({ filters: [{ name: "Quillora Project", extensions: ["qprj"] }], defaultPath: "/x/Projects/project.qprj" });
      await shell.automation.pushDialogAnswer(null);
      const saved = await pending;
      return { opened, saved, requests: await shell.automation.dialogRequests() };
    `);
    assert.equal(result.opened, "/home/user/talk.mp4");
    assert.equal(result.saved, null);
    assert.deepEqual(result.requests, [
      {
        kind: "open",
        filters: [{ name: "Audio and Video Files", extensions: ["mp4", "wav"] }],
        defaultPath: null,
      },
      {
        kind: "save",
        filters: [{ name: "Quillora Project", extensions: ["qprj"] }],
        defaultPath: "/x/Projects/project.qprj",
      },
    ]);
  });

  it("reads and writes only files a dialog chose, never the rest of the home folder", async () => {
    const folder = path.join(os.homedir(), "e2e-files");
    mkdirSync(folder, { recursive: true });
    const target = path.join(folder, "notes.qprj");
    const bashrc = path.join(os.homedir(), ".bashrc");
    const before = existsSync(bashrc) ? readFileSync(bashrc, "utf8") : null;
    const result = await app.run(
      `
      const [target, bashrc] = args;
      const attempt = async (call) => { try { return { ok: true, value: await call() }; } catch (error) { return { ok: false, error: error.message }; } };
      const unchosen = await attempt(() => window.quillora.writeTextFile(target, "x"));
      const home = await attempt(() => window.quillora.writeTextFile(bashrc, "echo owned"));
      const outside = await attempt(() => window.quillora.readTextFile("/etc/hostname"));
      await window.quillora.automation.pushDialogAnswer(target);
      await window.quillora.saveDialog({ filters: [{ name: "Quillora Project", extensions: ["qprj"] }] });
      const written = await attempt(() => window.quillora.writeTextFile(target, "Grüße — 日本語"));
      const read = await attempt(() => window.quillora.readTextFile(target));
      return { unchosen, home, outside, written, read };
    `,
      target,
      bashrc,
    );
    for (const refused of [result.unchosen, result.home, result.outside]) {
      assert.equal(refused.ok, false);
      assert.match(refused.error, /File access denied: .* was not chosen in a file dialog/);
    }
    assert.equal(existsSync(bashrc) ? readFileSync(bashrc, "utf8") : null, before);
    assert.equal(result.written.ok, true);
    assert.deepEqual(result.read, { ok: true, value: "Grüße — 日本語" });
    assert.equal(readFileSync(target, "utf8"), "Grüße — 日本語");
    writeFileSync(target, "");
  });
});
