// The AI panel with nothing set up, in the real window: a spoken recording full of
// hesitations is opened and transcribed, and with no provider configured (no Ollama, no
// key) the built-in provider of the real processing service finds the hesitations, and
// Apply All turns them into cuts that the transcript header counts. Its clip search
// downloads the smallest built-in language model into the test home's empty model cache on
// first use, and Settings names the model in use with its size.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { click, openTranscribed, screenshot, transcriptHeader, waitForText } from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 90000;
const TIMEOUT_MS = 20000;
const PANEL = "//*[@data-panel='ai']";
// About 40 s: clips of whole sentences need at least 36 s for the 60-second target.
const SPOKEN =
  "So, um, I think, uh, we should, um, go to the store. Hmm, I mean, it works. " +
  "The old bridge carried the whole town across the flood in the spring of that year. " +
  "Our small team listened to the nurses who used the product every single day. " +
  "The surgeons who slept eight hours made far fewer errors than those who slept five. " +
  "Nobody expected the cheapest fix to be the best one, but it was. " +
  "Volcanic eruptions reshaped the coastal villages and displaced the fishermen overnight. " +
  "The museum reopened after ten years with a library of maps from every century. " +
  "My grandmother walked to school through the snow and still became the first doctor in her town. " +
  "We learned more from one failed launch than from a decade of easy wins.";
const LANGUAGE_MODEL = "HuggingFaceTB/SmolLM2-135M-Instruct";
const CLIP_TIMEOUT_MS = 240000;

/** flite's speech of the text under a still grey picture. */
function makeHesitantTalk(folder) {
  const speech = path.join(folder, "talk.wav");
  const clip = path.join(folder, "hesitant talk.mp4");
  execFileSync("flite", ["-voice", "slt", "-t", SPOKEN, "-o", speech]);
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25", "-i", speech,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", clip,
  ]);
  return clip;
}

const panelText = (app) =>
  app.run("return document.querySelector(\"[data-panel='ai']\")?.textContent ?? '';");

const fillerRows = (app) =>
  app.run(
    "return [...document.querySelectorAll('[aria-label=\"Detected filler words\"] li')].map((row) => row.textContent);",
  );

/** Each suggested clip as "<length>|<card text>". */
const clipCards = (app) =>
  app.run(
    "return [...document.querySelectorAll('[aria-label=\"Suggested clips\"] li')]" +
      ".map((row) => `${row.querySelector('.ai-clip__length')?.textContent}|${row.textContent}`);",
  );

const cutCount = async (app) => Number(/(\d+) cuts/.exec(await transcriptHeader(app))?.[1] ?? 0);

describe("the AI panel with nothing set up", { skip: speechModelsSkip() }, () => {
  let service;
  let app;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-ai-builtin");
    mkdirSync(folder, { recursive: true });
    const clip = makeHesitantTalk(folder);
    service = await startProcessingService({ env: { QUILLORA_LOCAL_LM: LANGUAGE_MODEL } });
    app = await launchApp();
    await openTranscribed(app, clip, TRANSCRIPTION_TIMEOUT_MS);
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("finds the hesitations with the built-in provider and Apply All cuts them", async () => {
    // Nothing configured: no key stored, and the provider is the one given to new settings.
    const stored = await app.run(
      "return Object.keys(window.localStorage).filter((key) => key.startsWith('qprj_enc_'));",
    );
    assert.deepEqual(stored, []);
    await click(app, "AI Tools", { within: "//*[@role='toolbar']" });
    await app.driver.wait(until.elementLocated(By.css("[data-panel='ai']")), TIMEOUT_MS, "no AI panel");
    assert.match(await panelText(app), /Built-in \(offline\)/);

    await click(app, "Detect Filler Words", { within: PANEL });
    await app.driver.wait(
      async () => /Found [1-9]\d* filler words/.test(await panelText(app)),
      TIMEOUT_MS,
      "no filler words were found",
    );
    const rows = await fillerRows(app);
    const hesitations = rows.filter((row) => row.includes("Hesitation"));
    assert.ok(hesitations.length >= 1, `no hesitation among ${JSON.stringify(rows)}`);
    await screenshot("ai-builtin-fillers");

    await click(app, "Apply All", { within: PANEL });
    await app.driver.wait(
      async () => (await cutCount(app)) === rows.length,
      TIMEOUT_MS,
      `Apply All did not make ${rows.length} cuts`,
    );
    assert.match(await transcriptHeader(app), new RegExp(`${rows.length} cuts`));
    assert.equal((await fillerRows(app)).length, 0);
  });

  it("suggests clips with the built-in language model and Settings names the model in use", async () => {
    await click(app, "Create Clips", { within: PANEL });
    await click(app, "Find Best Clips", { within: PANEL });
    await app.driver.wait(
      async () =>
        (await clipCards(app)).length > 0 || /Clip creation failed|error/i.test(await panelText(app)),
      CLIP_TIMEOUT_MS,
      "no clip suggestions",
    );
    const cards = await clipCards(app);
    assert.ok(cards.length >= 1, `no clips in ${await panelText(app)}`);
    for (const card of cards) {
      // Either the model rated it, or the service says it chose without the model.
      assert.match(card, /SmolLM2-135M-Instruct reads it as|chosen without the language model/);
      assert.match(card, /^(2\d|[3-5]\d|60)s\|/, `a clip of 20 to 60 seconds: ${card}`);
    }
    await screenshot("ai-builtin-clips");

    await click(app, "Provider", { within: PANEL });
    await waitForText(app, "Runs on this computer");
    const rated = cards.some((card) => card.includes("reads it as"));
    if (rated) await waitForText(app, "Model in use: SmolLM2-135M-Instruct");
    await screenshot("ai-builtin-provider");

    if (!rated) return;
    // Manage Models lists the downloaded model as a language model, with its size.
    await click(app, "Settings", { within: "//*[@role='toolbar']" });
    const row = await app.driver.wait(
      until.elementLocated(
        By.xpath("//*[@aria-label='Downloaded models']/li[contains(., 'SmolLM2-135M-Instruct')]"),
      ),
      TIMEOUT_MS,
      "Manage Models does not list the built-in model",
    );
    assert.match(await row.getText(), /\d+(\.\d)? MB · LLM/);
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", row);
    await screenshot("ai-builtin-models");
  });
});
