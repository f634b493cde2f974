// SIGKILL of the real app while it saves a 12 MB project and writes the autosave, again and
// again: every kill leaves whole files, the next start offers the autosave for recovery, and the
// next writes remove the temporary files the kills left. QUILLORA_E2E_KILLS sets the number of
// kills (the benchmark asks for more); the figures are printed for it.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchApp } from "../lib/app.mjs";
import { dialog } from "../lib/editor.mjs";

const KILLS = Number(process.env.QUILLORA_E2E_KILLS) || 2;
// Some 12 MB of JSON: a long recording's words.
const WORDS = 160_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const projectFolder = path.join(os.homedir(), "crash-projects");
const projectPath = path.join(projectFolder, "talk.qprj");
const dataHome = process.env.XDG_DATA_HOME ?? path.join(os.homedir(), ".local", "share");
const dataFolder = path.join(dataHome, "com.quillora.app");
const autosavePath = path.join(dataFolder, "autosave.json");

/** Temporary files of interrupted writes beside the project and the autosave. */
function leftovers() {
  const temporaries = (folder, name) =>
    readdirSync(folder).filter((entry) => entry.startsWith(`.${name}.tmp-`)).length;
  return temporaries(projectFolder, "talk.qprj") + temporaries(dataFolder, "autosave.json");
}

/** Parses the file and checks it holds a whole document of WORDS words. */
function wholeDocument(file) {
  const document = JSON.parse(readFileSync(file, "utf8"));
  return Array.isArray(document.words) && document.words.length === WORDS;
}

// Defines window.crashWrites(kind, tag): one 12 MB document text, made from one body. The
// project's path is chosen in a save dialog first, as the editor's saves do: the page may
// write only where the user said so.
const DEFINE_WRITES = `
  await window.quillora.automation.pushDialogAnswer(args[0]);
  await window.quillora.saveDialog({ filters: [{ name: "Quillora Project", extensions: ["qprj"] }] });
  const body = JSON.stringify(Array.from({ length: ${WORDS} }, (_, i) =>
    ({ word: "word" + i, start: i * 0.4, end: i * 0.4 + 0.3, confidence: 0.93 })));
  const text = (tag) => '{"savedAt":' + Date.now() + ',"tag":"' + tag + '","videoPath":"/media/talk.mp4","words":' + body + "}";
  window.crashWrites = (kind, tag) => kind === "project"
    ? window.quillora.writeTextFile(args[0], text(tag))
    : window.quillora.invoke("write_autosave", { data: text(tag) });
`;

describe("killing the app while it saves", () => {
  let app = null;
  after(async () => {
    await app?.quit();
    // The next test file starts in the same home: leave it no autosave to offer.
    rmSync(autosavePath, { force: true });
  });

  it("leaves whole files, offers the autosave again and tidies up at the next writes", async () => {
    mkdirSync(projectFolder, { recursive: true });
    let intact = 0;
    let leftBehind = 0;
    for (let kill = 0; kill < KILLS; kill++) {
      const victim = await launchApp();
      const pid = victim.hostPid();
      assert.ok(pid, "the app's process was not found");
      await victim.run(
        `${DEFINE_WRITES}
         if (args[1]) { await window.crashWrites("project", "first"); await window.crashWrites("autosave", "first"); }
         window.crashLoop = (async () => {
           for (let i = 0; ; i++) { await window.crashWrites("project", "p" + i); await window.crashWrites("autosave", "a" + i); }
         })();`,
        projectPath,
        kill === 0,
      );
      await sleep(200 + Math.random() * 1500);
      process.kill(pid, "SIGKILL");
      victim.stopDriver();
      if (wholeDocument(projectPath) && wholeDocument(autosavePath)) intact++;
      leftBehind += leftovers();
    }

    app = await launchApp();
    await dialog(app, "Recover unsaved work?");
    await app.run(
      `${DEFINE_WRITES}
       await window.crashWrites("project", "after");
       await window.crashWrites("autosave", "after");`,
      projectPath,
    );
    const afterNextWrites = leftovers();
    console.log(
      `kills survived: ${intact}/${KILLS} (whole project and autosave after each); ` +
        `temporary files found after the kills: ${leftBehind}; after the next writes: ${afterNextWrites}`,
    );
    assert.equal(intact, KILLS);
    assert.equal(afterNextWrites, 0);
  });
});
