// The editor shell in the real window: the start screen, opening and transcribing a file
// through the file dialog, saving and loading a project, and the recovery prompt after a
// restart.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  button,
  click,
  dialog,
  fileMenu,
  messageBox,
  noDialog,
  screenshot,
  transcriptHeader,
  waitForText,
} from "../lib/editor.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 90000;

describe("the editor shell", { skip: speechModelsSkip() }, () => {
  const folder = path.join(os.homedir(), "e2e-shell");
  const speech = path.join(folder, "greeting.wav");
  const projectBase = path.join(folder, "Greeting");
  let app;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    // flite's synthetic voice is clear enough for the speech recogniser.
    execFileSync("flite", ["-t", "hello world this is a short test of the editor", "-o", speech]);
    app = await launchApp();
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
  });

  it("starts on the start screen with the logo and its two buttons", async () => {
    await waitForText(app, "No transcript yet");
    assert.equal((await app.driver.findElements(By.css("svg[aria-label='Quillora']"))).length, 1);
    await button(app, "Open File");
    await button(app, "Load Project");
  });

  it("opens a file chosen in the dialog and transcribes it", async () => {
    await answerNextDialog(app, speech);
    await click(app, "Open File");
    assert.match(await transcriptHeader(app), /greeting\.wav/);
    await app.driver.wait(
      async () => /[1-9]\d* words/.test(await transcriptHeader(app)),
      TRANSCRIPTION_TIMEOUT_MS,
      "the transcript never arrived",
    );
    const header = await transcriptHeader(app);
    assert.match(header, /BASE/);
    const text = await app.driver.findElement(By.css(".transcript-list")).getText();
    assert.match(text.toLowerCase(), /hello|world|test/);
  });

  it("saves the project, starts a new one and loads the project back", async () => {
    // A folder that does not exist: the host's error reaches the user.
    const missing = path.join(folder, "missing", "Greeting");
    await answerNextDialog(app, missing);
    await fileMenu(app, "Save As");
    assert.match(
      await messageBox(app),
      new RegExp(
        `^Failed to save project: Failed to write file ${missing}\\.qprj: No such file or directory`,
      ),
    );
    await click(app, "OK", { within: "//*[@role='dialog']" });
    await noDialog(app);

    await answerNextDialog(app, projectBase);
    await fileMenu(app, "Save As");
    const projectFile = `${projectBase}.qprj`;
    await app.driver.wait(() => existsSync(projectFile), 15000, "the project file was not written");
    const project = JSON.parse(readFileSync(projectFile, "utf8"));
    assert.equal(project.version, 1);
    assert.equal(project.videoPath, speech);
    assert.ok(project.words.length > 0);
    assert.match(await transcriptHeader(app), /^Greeting/);

    // Just saved, so New Project asks nothing.
    await fileMenu(app, "New Project");
    await button(app, "Load Project");
    await noDialog(app);

    await answerNextDialog(app, projectFile);
    await fileMenu(app, "Load Project");
    await app.driver.wait(
      async () => (await transcriptHeader(app)).includes("greeting.wav"),
      15000,
      "the project did not load",
    );
    assert.match(await transcriptHeader(app), new RegExp(`^Greeting[\\s\\S]*${project.words.length} words`));
    const requests = await app.run("return window.quillora.automation.dialogRequests();");
    const lastOpen = requests.filter((request) => request.kind === "open").at(-1);
    assert.deepEqual(lastOpen.filters, [{ name: "Quillora Project", extensions: ["qprj"] }]);
    assert.match(lastOpen.defaultPath, /Projects$/);
  });

  it("offers the autosave back after a restart and recovers it", async () => {
    // No media open, so the autosave timer cannot overwrite the snapshot written here.
    await fileMenu(app, "New Project");
    await button(app, "Open File");
    const words = [
      { word: "recovered", start: 0.2, end: 0.7, confidence: 0.9 },
      // Read back compressed and decoded in the document worker: multi-byte text must survive.
      { word: "wörds🎙️", start: 0.8, end: 1.2, confidence: 0.9 },
    ];
    const snapshot = {
      savedAt: Date.now() - 3 * 60000,
      videoPath: speech,
      words,
      segments: [{ id: 0, start: 0.2, end: 1.2, text: "recovered wörds🎙️", words, globalStartIndex: 0 }],
      cutRanges: [{ id: "cut_1", start: 0.75, end: 0.78 }],
      muteRanges: [],
      gainRanges: [],
      speedRanges: [],
      globalGainDb: 0,
      silenceTrimGroups: [],
      transcriptionModel: "tiny",
      language: "en",
      markInTime: null,
      markOutTime: null,
      timelineMarkers: [],
    };
    assert.equal((await invoke(app, "write_autosave", { data: JSON.stringify(snapshot) })).ok, true);

    await app.quit();
    app = await launchApp();
    const prompt = await dialog(app, "Recover unsaved work?");
    assert.match(
      await prompt.getText(),
      /Quillora recovered your work on “greeting\.wav” from 3 minutes ago\./,
    );
    await screenshot("recovery-prompt");
    await click(app, "Recover", { within: "//*[@role='dialog']" });
    await noDialog(app);
    await waitForText(app, "recovered wörds🎙️");
    assert.match(await transcriptHeader(app), /greeting\.wav[\s\S]*2 words · 1 cuts/);
    assert.deepEqual(await invoke(app, "read_autosave", {}), { ok: true, value: null });
  });
});
