// Starts the real processing service (backend/service.py) for a test file and stops it afterwards.
// The page's content security policy admits http://127.0.0.1:8000 only, so the service listens there.
//
// A TCP connection closed by the service leaves the service's port in TIME_WAIT for about a
// minute, during which a new service cannot bind it. So clients close first: health checks
// drop their own connection, and stop() waits for the app's connections to go before ending
// the service. A port still lingering from an earlier run is waited out when nothing listens.
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { request } from "node:http";
import { connect } from "node:net";
import path from "node:path";
import { repoRoot, SERVICE_SECRET } from "./app.mjs";

export const SERVICE_PORT = 8000;
export const serviceUrl = `http://127.0.0.1:${SERVICE_PORT}`;
const pythonPath = path.join(repoRoot, ".venv", "bin", "python");
const START_TIMEOUT_MS = 20000;
const LINGER_TIMEOUT_MS = 75000;
const CLIENTS_CLOSE_TIMEOUT_MS = 5000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function somethingListens(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port });
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

/** The number of open connections to 127.0.0.1:port, as ss(8) reports them. */
function establishedConnections(port) {
  try {
    const listing = execFileSync("ss", ["-Htn", "state", "established", `( sport = :${port} )`], {
      encoding: "utf8",
    });
    return listing.split("\n").filter((line) => line.includes(`127.0.0.1:${port}`)).length;
  } catch {
    return 0;
  }
}

/** GET /health; resolves the status code, or null when nothing answers. */
function healthStatus() {
  return new Promise((resolve) => {
    const req = request(
      `${serviceUrl}/health`,
      { agent: false, headers: { Connection: "keep-alive" } },
      (res) => {
        res.resume();
        res.once("end", () => {
          req.socket?.destroy();
          resolve(res.statusCode);
        });
      },
    );
    req.once("error", () => resolve(null));
    req.end();
  });
}

function launch(env) {
  const child = spawn(pythonPath, [path.join(repoRoot, "backend", "service.py")], {
    cwd: repoRoot,
    env: {
      ...process.env,
      QUILLORA_SERVICE_PORT: String(SERVICE_PORT),
      QUILLORA_SERVICE_SECRET: SERVICE_SECRET,
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  const collect = (chunk) => {
    output = (output + chunk).slice(-20000);
  };
  child.stdout.on("data", collect);
  child.stderr.on("data", collect);
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const ended = () => child.exitCode !== null || child.signalCode !== null;

  const stop = async () => {
    const deadline = Date.now() + CLIENTS_CLOSE_TIMEOUT_MS;
    while (!ended() && establishedConnections(SERVICE_PORT) > 0 && Date.now() < deadline) await sleep(100);
    if (ended()) return;
    const signalGroup = (signal) => {
      try {
        process.kill(-child.pid, signal);
      } catch {
        // the group is already gone
      }
    };
    signalGroup("SIGTERM");
    const timer = setTimeout(() => signalGroup("SIGKILL"), 5000);
    await exited;
    clearTimeout(timer);
  };
  return { child, ended, output: () => output, stop };
}

/** Resolves "up" once /health answers 200, or "exited" if the service ends first. */
async function waitForHealth(service) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (service.ended()) return "exited";
    if ((await healthStatus()) === 200) return "up";
    await sleep(100);
  }
  await service.stop();
  throw new Error(
    `the processing service did not answer /health within ${START_TIMEOUT_MS / 1000} s:\n${service.output()}`,
  );
}

/**
 * Starts the service on 127.0.0.1:8000 in its own process group and resolves once /health answers.
 * It expects the secret the app is launched with (SERVICE_SECRET) unless `env` says otherwise.
 * Returns { url, stop(), output() }; stop() ends the whole group (the service and any ffmpeg it started).
 */
export async function startProcessingService({ env = {} } = {}) {
  if (!existsSync(pythonPath)) throw new Error(`${pythonPath} is missing: run scripts/setup first`);
  const lingerDeadline = Date.now() + LINGER_TIMEOUT_MS;
  for (;;) {
    if (await somethingListens(SERVICE_PORT)) {
      throw new Error(
        `port ${SERVICE_PORT} on 127.0.0.1 is already taken: stop whatever listens there ` +
          "(another processing service?) before running these tests",
      );
    }
    const service = launch(env);
    if ((await waitForHealth(service)) === "up")
      return { url: serviceUrl, stop: service.stop, output: service.output };
    const lingering = /already in use/.test(service.output()) && !(await somethingListens(SERVICE_PORT));
    if (!lingering || Date.now() > lingerDeadline) {
      throw new Error(
        `the processing service exited early (${service.child.exitCode ?? service.child.signalCode}):\n${service.output()}`,
      );
    }
    // Nothing listens, yet the port cannot be bound: an earlier run's closed connections still hold it.
    await sleep(1000);
  }
}
