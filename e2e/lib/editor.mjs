// Helpers that drive the editor's own views in the real window: its buttons, menus and
// dialogs are found by what the user sees.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { By, until } from "selenium-webdriver";

const TIMEOUT_MS = 15000;

/** An XPath string literal for any text (quotes included). */
function xpathText(text) {
  if (!text.includes('"')) return `"${text}"`;
  return `concat(${text
    .split('"')
    .map((part) => `"${part}"`)
    .join(`, '"', `)})`;
}

/** The enabled button, menu item or toolbar button whose visible text is `name`. */
export async function button(app, name, { within = "" } = {}) {
  const locator = By.xpath(`${within}//button[normalize-space(.)=${xpathText(name)}]`);
  const element = await app.driver.wait(until.elementLocated(locator), TIMEOUT_MS, `no button "${name}"`);
  await app.driver.wait(until.elementIsEnabled(element), TIMEOUT_MS, `button "${name}" stays disabled`);
  return element;
}

export async function click(app, name, options) {
  await (await button(app, name, options)).click();
}

/** Clicks an item of the File menu, named by its label (its shortcut stands beside it). */
export async function fileMenu(app, item) {
  await click(app, "File", { within: "//*[@role='toolbar']" });
  const locator = By.xpath(
    `//*[@role='menu']//button[normalize-space(.//*[contains(@class, 'file-menu__label')])=${xpathText(item)}]`,
  );
  const element = await app.driver.wait(until.elementLocated(locator), TIMEOUT_MS, `no menu item "${item}"`);
  await app.driver.wait(until.elementIsEnabled(element), TIMEOUT_MS, `menu item "${item}" stays disabled`);
  await element.click();
}

/** Waits until the page shows the text somewhere. */
export async function waitForText(app, text, timeout = TIMEOUT_MS) {
  const locator = By.xpath(`//*[contains(normalize-space(.), ${xpathText(text)})]`);
  return app.driver.wait(until.elementLocated(locator), timeout, `the page never showed "${text}"`);
}

/** The open modal box with that title, once shown. */
export async function dialog(app, title, timeout = TIMEOUT_MS) {
  const locator = By.xpath(`//*[@role='dialog'][.//h2[normalize-space(.)=${xpathText(title)}]]`);
  return app.driver.wait(until.elementLocated(locator), timeout, `no dialog "${title}"`);
}

/** The text of the message box (a box without title) once shown. */
export async function messageBox(app, timeout = TIMEOUT_MS) {
  const locator = By.xpath("//*[@role='dialog'][not(.//h2)]");
  const box = await app.driver.wait(until.elementLocated(locator), timeout, "no message box");
  return box.getText();
}

export async function noDialog(app) {
  await app.driver.wait(
    async () => (await app.driver.findElements(By.css("[role='dialog']"))).length === 0,
    TIMEOUT_MS,
    "a dialog stayed open",
  );
}

/** Queues the answer of the next file dialog. */
export async function answerNextDialog(app, path) {
  await app.run("await window.quillora.automation.pushDialogAnswer(args[0]);", path);
}

/**
 * The text of the transcript pane's header line (its parts run together). Read from the
 * page, since WebDriver's visible text leaves out the ellipsised file name.
 */
export async function transcriptHeader(app) {
  await app.driver.wait(
    until.elementLocated(By.css(".transcript-header")),
    TIMEOUT_MS,
    "no transcript header",
  );
  return app.run("return document.querySelector('.transcript-header')?.textContent ?? '';");
}

/**
 * The counts at the right of the transcript header ("16 words · 0 cuts · …"). Read on
 * their own: in the whole header they run on from the file name ("clip.mp4" + "0 words").
 */
export async function transcriptCounts(app) {
  await app.driver.wait(
    until.elementLocated(By.css(".transcript-header__counts")),
    TIMEOUT_MS,
    "no transcript counts",
  );
  return app.run("return document.querySelector('.transcript-header__counts')?.textContent ?? '';");
}

/** Opens the media file through the toolbar's Open File and waits until its words are counted. */
export async function openTranscribed(app, file, timeout) {
  await answerNextDialog(app, file);
  await click(app, "Open File");
  await app.driver.wait(
    async () => /^[1-9]\d* words/.test(await transcriptCounts(app)),
    timeout,
    "the transcript never arrived",
  );
}

/** Waits until the export panel's progress block has gone: the export finished or failed. */
export async function exportFinished(app, timeout) {
  await app.driver.wait(
    async () => (await app.driver.findElements(By.css(".export-progress"))).length === 0,
    timeout,
    "the export never finished",
  );
}

/**
 * Opens the export panel from the toolbar and waits until it has settled: whether background
 * removal is available is asked when the panel opens, and its answer can add a line above the
 * buttons, so clicks wait for it not to move them. Resolves the panel's XPath.
 */
export async function openExportPanel(app) {
  const panel = "//aside[@data-panel='export']";
  await click(app, "Export", { within: "//*[@role='toolbar']" });
  await app.driver.wait(until.elementLocated(By.xpath(panel)), TIMEOUT_MS, "the export panel did not open");
  await app.driver.wait(
    async () => (await app.driver.findElements(By.xpath(`${panel}//*[@aria-busy='true']`))).length === 0,
    30000,
    "the background removal check never answered",
  );
  return panel;
}

/**
 * With QUILLORA_E2E_SHOTS=<folder>, saves the whole test display as <name>.png there
 * (WebDriver's own screenshot waits for a paint and hangs on an idle page).
 */
export async function screenshot(name) {
  const folder = process.env.QUILLORA_E2E_SHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await new Promise((resolve) => setTimeout(resolve, 500)); // let the window paint
  execFileSync("import", ["-window", "root", path.join(folder, `${name}.png`)]);
}
