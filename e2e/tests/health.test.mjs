// The shell watches the processing service: the disconnected bar appears within one health-check
// period after the service stops.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../lib/app.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const HEALTH_PERIOD_MS = 30_000;

const barShown = (app) => app.run(`return !!document.querySelector(".disconnected-bar");`);

describe("the service health check", () => {
  let service;
  let app;
  before(async () => {
    service = await startProcessingService();
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
    await service?.stop();
  });

  it("shows the disconnected bar within 30 s of the service stopping", async () => {
    await app.driver.wait(async () => !(await barShown(app)), 10_000, "the bar shows while the service runs");
    await service.stop();
    service = null;
    const stoppedAt = Date.now();
    await app.driver.wait(() => barShown(app), HEALTH_PERIOD_MS + 5_000, "no disconnected bar after 35 s");
    assert.ok(Date.now() - stoppedAt <= HEALTH_PERIOD_MS + 5_000);
  });
});
