#!/usr/bin/env python3
"""Reliability figures: the bridge fuzzed with a million messages, SIGKILLs of a writer and of
the real app in the middle of saving, and requests the processing service refuses without the
launch's secret. Each figure is set against its baseline from the same run: messages answered
exactly once against messages sent, whole files against kills, and requests refused without
the secret against the same requests answered with it.

Run: scripts/with-test-env .venv/bin/python bench/reliability/run.py  (make bench does).
The three parts run the tests of the suite with larger counts, so the same checks hold here.
"""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "backend" / "tests"))

from service_client import SECRET, Service, free_port  # noqa: E402

FUZZ_MESSAGES = 1_000_000
WRITER_KILLS = 100
APP_KILLS = 20
SECRET_ROUNDS = 60
FUNCTIONAL_TESTS = ROOT / "host" / "build" / "bin" / "host_functional_tests"


def run(argv: list[str], env: dict[str, str], timeout: int) -> str:
    done = subprocess.run(argv, cwd=ROOT, env={**os.environ, **env}, capture_output=True, text=True, timeout=timeout)
    output = done.stdout + done.stderr
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({done.returncode}):\n{output[-4000:]}")
    return output


def figures(pattern: str, output: str) -> re.Match:
    found = re.search(pattern, output)
    if not found:
        sys.exit(f"no figures matching {pattern!r} in:\n{output[-4000:]}")
    return found


def bridge_fuzz() -> None:
    output = run([str(FUNCTIONAL_TESTS), "--gtest_filter=BridgeFuzz.*"],
                 {"QUILLORA_FUZZ_MESSAGES": str(FUZZ_MESSAGES)}, timeout=1800)  # fmt: skip
    found = figures(r"(\d+) messages, (\d+) answered exactly once, (\d+) refused .*?, ([\d.]+) s", output)
    sent, once, refused, seconds = int(found[1]), int(found[2]), int(found[3]), float(found[4])
    print(f"messages fuzzed: {sent:,} through the bridge in {seconds:.1f} s ({sent / seconds:,.0f}/s); "
          f"answered exactly once: {once:,} (ratio {once / sent:.4f}); refused with an error text: {refused:,}")  # fmt: skip


def writer_kills() -> None:
    output = run([str(FUNCTIONAL_TESTS), "--gtest_filter=CrashDuringSave.*"],
                 {"QUILLORA_CRASH_KILLS": str(WRITER_KILLS)}, timeout=1800)  # fmt: skip
    found = figures(r"(\d+) kills, (\d+) files intact, (\d+) kills left a temporary file, (\d+) left after", output)
    kills, intact, leaving, left = (int(found[i]) for i in range(1, 5))
    print(f"kills survived (writer of a 12 MB file): {intact}/{kills} whole (ratio {intact / kills:.3f}); "
          f"{leaving} kills left a temporary file, {left} left after the next write")


def app_kills() -> None:
    output = run(["node", "--test", "--test-concurrency=1", "e2e/tests/crash.test.mjs"],
                 {"QUILLORA_E2E_KILLS": str(APP_KILLS)}, timeout=3600)  # fmt: skip
    found = figures(r"kills survived: (\d+)/(\d+).*?temporary files found after the kills: (\d+); "
                    r"after the next writes: (\d+)", output)  # fmt: skip
    intact, kills, found_after, left = (int(found[i]) for i in range(1, 5))
    print(f"kills survived (the app saving a 12 MB project and the autosave): {intact}/{kills} "
          f"(ratio {intact / kills:.3f}); temporary files the kills left: {found_after}, "
          f"after the next writes: {left}; the autosave was offered for recovery after the last")


def secret_refusals() -> None:
    service = Service(free_port(), {})
    try:
        video = ROOT / "README.md"  # any readable file: /file would stream it
        wrong = [None, "", "0" * len(SECRET), SECRET[:-1], SECRET + "0", SECRET.upper()]
        requests = [("GET", f"/file?path={video}"), ("GET", f"/audio/waveform?path={video}"),
                    ("POST", "/audio/detect-silence"), ("POST", "/transcribe/segment"), ("POST", "/ai/filler-removal"),
                    ("POST", "/ai/create-clip"), ("GET", "/ai/ollama-models"), ("POST", "/export"),
                    ("GET", "/export/progress"), ("GET", "/speech/engine")]  # fmt: skip
        refused = sent = 0
        for _ in range(SECRET_ROUNDS):
            for method, path in requests:
                for secret in wrong:
                    sent += 1
                    refused += service.request(method, path, {} if method == "POST" else None, secret=secret).status == 401
        # The same requests with the secret: none is refused for want of it (they may fail otherwise).
        answered = baseline = 0
        for method, path in requests:
            baseline += 1
            answered += service.request(method, path, {} if method == "POST" else None).status != 401
        media_urls = sum(service.get(f"/file?path={video}&secret={s or ''}", secret=None).status == 401 for s in wrong)
    finally:
        service.stop()
    print(f"requests refused without the secret: {refused:,}/{sent:,} with it missing or wrong (ratio "
          f"{refused / sent:.3f}), media URLs with a wrong secret= refused: {media_urls}/{len(wrong)}; "
          f"baseline with the secret: {answered}/{baseline} let through")


def main() -> None:
    print("Reliability")
    bridge_fuzz()
    writer_kills()
    app_kills()
    secret_refusals()


if __name__ == "__main__":
    main()
