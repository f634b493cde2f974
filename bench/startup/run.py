#!/usr/bin/env python3
"""Start-up benchmark: main() to first paint and idle memory, Quillora against a bare WebKitGTK
window that loads a trivial page the same way. Run inside scripts/with-test-env (needs a display).

Each program is started several times, alternating, so both see the same machine load. Memory is
the proportional set size (PSS) of the program and all its descendants (WebKit's web and network
processes) after two idle seconds; PSS shares the common libraries fairly between processes.
"""
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lib"))
from smoke import size  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIN = os.path.join(ROOT, "host", "build", "bin")
RUNS = size(5, 1)
IDLE_SECONDS = 2.0
TIMEOUT_SECONDS = 30.0


def descendants(pid: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as handle:
                parent = int(handle.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        current = queue.pop()
        found.append(current)
        queue.extend(children.get(current, []))
    return found


def pss_kib(pids: list[int]) -> int:
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as handle:
                for line in handle:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(program: str) -> tuple[float, float]:
    env = dict(os.environ, QUILLORA_BENCH_STARTUP="1")
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True, start_new_session=True)
    try:
        deadline = time.monotonic() + TIMEOUT_SECONDS
        first_paint = None
        while first_paint is None and time.monotonic() < deadline:
            line = process.stdout.readline()
            if not line:
                break
            if line.startswith("first-paint-ms "):
                first_paint = float(line.split()[1])
        if first_paint is None:
            raise RuntimeError(f"{program} never reported its first paint")
        time.sleep(IDLE_SECONDS)
        memory_mib = pss_kib(descendants(process.pid)) / 1024
        return first_paint, memory_mib
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)


def main() -> int:
    programs = {"quillora": os.path.join(BIN, "quillora"), "bare webview": os.path.join(BIN, "bench_bare_webview")}
    results = {name: {"paint": [], "memory": []} for name in programs}
    measure(programs["bare webview"])  # warm the file cache so the first timed run is not penalised
    for _ in range(RUNS):
        for name, program in programs.items():
            paint, memory = measure(program)
            results[name]["paint"].append(paint)
            results[name]["memory"].append(memory)
    print(f"start-up benchmark ({RUNS} runs each, medians)")
    for name, values in results.items():
        print(f"  {name:13s} first paint {statistics.median(values['paint']):7.1f} ms   "
              f"idle memory {statistics.median(values['memory']):7.1f} MiB")
    paint_ratio = statistics.median(results["quillora"]["paint"]) / statistics.median(results["bare webview"]["paint"])
    memory_ratio = statistics.median(results["quillora"]["memory"]) / statistics.median(results["bare webview"]["memory"])
    print(f"  ratio quillora / bare: first paint {paint_ratio:.2f}x, idle memory {memory_ratio:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
