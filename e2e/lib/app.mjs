// Starts the real Quillora binary under WebKit's WebDriver and gives tests a session.
// Run inside scripts/with-test-env (display, session bus, keyring, temporary HOME).
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { createServer } from "node:net";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { Builder } from "selenium-webdriver";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
export const binaryPath = path.join(repoRoot, "host", "build", "bin", "quillora");
/** One secret per test process, handed to the app and the processing service as the launcher does. */
export const SERVICE_SECRET = randomBytes(32).toString("hex");

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, child) {
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("WebKitWebDriver did not start within 15 s");
}

/** The process id of the quillora binary WebKitWebDriver started, or null. */
function childProgram(driverPid) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // "pid (comm) state ppid ...": the name may hold spaces, so read from the last ")".
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === driverPid && name === "quillora") return Number(entry);
    } catch {
      // the process ended meanwhile
    }
  }
  return null;
}

/**
 * Launches the app and resolves once the page has loaded and `window.quillora` exists.
 * Returns { driver, run(script, ...args), quit(), hostPid(), stopDriver() }; `run` evaluates an
 * async function body. For crash tests: `hostPid` gives the app's process id, and `stopDriver`
 * ends WebKitWebDriver when the app was killed under it.
 */
export async function launchApp({ env = {} } = {}) {
  if (!existsSync(binaryPath)) throw new Error(`${binaryPath} is missing: build the host first`);
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, QUILLORA_AUTOMATION: "1", QUILLORA_SERVICE_SECRET: SERVICE_SECRET, ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverErrors = "";
  driverProcess.stderr.on("data", (chunk) => {
    driverErrors += chunk;
  });
  try {
    await waitForDriver(port, driverProcess);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "quillora",
        "webkitgtk:browserOptions": { binary: binaryPath, args: [] },
      })
      .build();
    await driver.wait(
      () => driver.executeScript("return document.readyState === 'complete' && !!window.quillora"),
      15000,
      "the page did not become ready",
    );
    const run = (body, ...args) =>
      driver.executeScript(`return (async (...args) => { ${body} })(...arguments);`, ...args);
    const quit = async () => {
      try {
        await driver.quit();
      } finally {
        driverProcess.kill("SIGTERM");
      }
    };
    return {
      driver,
      run,
      quit,
      hostPid: () => childProgram(driverProcess.pid),
      stopDriver: () => driverProcess.kill("SIGKILL"),
    };
  } catch (error) {
    driverProcess.kill("SIGTERM");
    error.message += driverErrors ? `\nWebKitWebDriver: ${driverErrors}` : "";
    throw error;
  }
}

/** Invokes a host command in the page; resolves { ok, value } or { ok: false, error }. */
export function invoke(app, command, args) {
  return app.run(
    `try { return { ok: true, value: await window.quillora.invoke(args[0], args[1]) }; }
     catch (error) { return { ok: false, error: String(error && error.message) }; }`,
    command,
    args,
  );
}
