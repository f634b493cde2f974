#!/usr/bin/env python3
"""Reliability figures: the bridge fuzzed with a million messages, SIGKILLs of a writer and of
the real app in the middle of saving, requests the processing service refuses without the
launch's secret, hostile media files sent to every route that opens media, hostile project files loaded in the
window, and connections
held open without the secret. Each figure is set against its baseline from the same run:
messages answered exactly once against messages sent, whole files against kills, requests
refused without the secret against the same requests answered with it, the memory and disk a
hostile file costs against a real recording's, /health with connections held against without.

Run: scripts/with-test-env .venv/bin/python bench/reliability/run.py  (make bench does).
The first three parts run the tests of the suite with larger counts, so the same checks hold
here; `--service-only` runs the service's parts alone (no host build needed).
"""

from __future__ import annotations

import os
import re
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import quote

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "backend" / "tests"))
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "bench" / "lib"))

from process_tree import tree_rss_kib  # noqa: E402
from service_client import SECRET, Service, free_port  # noqa: E402
from smoke import size  # noqa: E402

FUZZ_MESSAGES = size(1_000_000, 10_000)
WRITER_KILLS = size(100, 3)
APP_KILLS = size(20, 1)
SECRET_ROUNDS = size(60, 2)
CONNECTIONS_HELD = size(2000, 100)
HEALTH_CHECKS = 20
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


def hostile_projects() -> None:
    output = run(["node", "bench/reliability/projects.mjs"], {}, timeout=1800)
    figures(r"hostile project files tried: \d+", output)
    lines = [line for line in output.splitlines() if line.startswith(("  ", "hostile project files"))]
    print("\n".join([lines[-1], *lines[:-1]]))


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


def ffmpeg(*args: str) -> None:
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def forge_duration(path: Path, marker: bytes, pack: str, value: float, offset: int) -> None:
    """Write `value` into the header field that follows the first `marker`."""
    data = bytearray(path.read_bytes())
    at = data.find(marker)
    assert at >= 0, (path, marker)
    struct.pack_into(pack, data, at + offset, value)
    path.write_bytes(bytes(data))


def hostile_files(folder: Path) -> dict[str, Path]:
    """Small files each made to hurt a reader of media, and a real recording as the baseline."""
    files = {}
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=5", "-f", "lavfi", "-i", "testsrc2=s=320x240:d=5",
           "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", str(folder / "real.mp4"))  # fmt: skip
    files["real recording (baseline)"] = folder / "real.mp4"
    loop = folder / "loop.m3u8"
    loop.write_text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nloop.m3u8\n")
    files["playlist naming itself"] = loop
    (folder / "other.m3u8").write_text("#EXTM3U\n#EXTINF:5,\nreal.mp4\n#EXT-X-ENDLIST\n")
    files["playlist naming a local file"] = folder / "other.m3u8"
    (folder / "remote.m3u8").write_text("#EXTM3U\n#EXTINF:5,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n")
    files["playlist naming an address"] = folder / "remote.m3u8"
    (folder / "list.ffconcat").write_text("ffconcat version 1.0\nfile real.mp4\nfile real.mp4\n")
    files["concat list"] = folder / "list.ffconcat"
    webm = folder / "forged.webm"
    ffmpeg("-f", "lavfi", "-i", "color=c=blue:s=64x36:r=5:d=2", "-c:v", "libvpx-vp9", str(webm))
    forge_duration(webm, b"\x44\x89\x88", ">d", 12_919_261_626_000.0, 3)  # Segment Duration, in ms
    files["WebM claiming 12,919,261,626 s, no sound"] = webm
    mp4 = folder / "forged.m4a"
    ffmpeg("-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac", str(mp4))
    forge_duration(mp4, b"mvhd", ">I", 0xFFFFFFF0, 20)  # the movie header's duration, in its time scale
    files["M4A claiming 2^32 time units"] = mp4
    (folder / "empty.mp4").write_bytes(b"")
    files["empty file"] = folder / "empty.mp4"
    data = (folder / "real.mp4").read_bytes()
    (folder / "cut.mp4").write_bytes(data[: len(data) // 3])
    files["recording cut to a third"] = folder / "cut.mp4"
    (folder / "notes.txt").write_text("not a recording\n" * 100)
    files["text file"] = folder / "notes.txt"
    return files


def folder_bytes(*folders: Path) -> int:
    return sum(f.stat().st_size for folder in folders for f in folder.rglob("*") if f.is_file())


def hostile_media() -> None:
    """Every hostile file through every route that opens media, one at a time, watching the
    memory of the service's children and the bytes written to its cache, work and output folders."""
    with tempfile.TemporaryDirectory(prefix="bench-hostile-") as base:
        root = Path(base)
        media, cache, work, out = (root / n for n in ("media", "cache", "tmp", "out"))
        for folder in (media, cache, work, out):
            folder.mkdir()
        files = hostile_files(media)
        service = Service(free_port(), {"XDG_CACHE_HOME": str(cache), "TMPDIR": str(work)})
        # As the window does once its dialogs answered: each file opened, each output chosen.
        service.grant("open", *files.values())
        service.grant("save", *(out / f"{path.stem}.mp4" for path in files.values()))
        own_kib = tree_rss_kib(service.process.pid)
        results: dict[str, tuple[float, int, list[int], float]] = {}
        try:
            for name, path in files.items():
                routes = [
                    ("GET", f"/audio/waveform?path={quote(str(path), safe='')}", None),
                    ("POST", "/audio/detect-silence", {"input_path": str(path), "min_silence_ms": 300, "silence_db": -35}),
                    ("POST", "/transcribe/segment", {"file_path": str(path), "start": 0, "end": 2, "model": "pocketsphinx"}),
                    ("POST", "/export", {"input_path": str(path), "output_path": str(out / f"{path.stem}.mp4"),
                                         "keep_segments": [{"start": 0, "end": 2}], "format": "mp4"}),
                ]  # fmt: skip
                before = folder_bytes(cache, work, out)
                peak, done = [0], threading.Event()

                def sample() -> None:
                    while not done.is_set():
                        tree = tree_rss_kib(service.process.pid)
                        own = _rss_kib(service.process.pid)
                        peak[0] = max(peak[0], tree - own)
                        done.wait(0.02)

                sampler = threading.Thread(target=sample)
                sampler.start()
                began = time.perf_counter()
                statuses = [service.request(m, r, b).status for m, r, b in routes]
                seconds = time.perf_counter() - began
                done.set()
                sampler.join()
                results[name] = (peak[0] / 1024, folder_bytes(cache, work, out) - before, statuses, seconds)
        finally:
            service.stop()
    baseline = results.pop("real recording (baseline)")
    width = max(len(n) for n in results)
    print(f"hostile media files tried: {len(results)}, each on waveform, silence, segment transcription and export:")
    for name, (mib, written, statuses, seconds) in results.items():
        print(f"  {name:<{width}}  answers {'/'.join(map(str, statuses))}  children's memory {mib:6.1f} MiB"
              f"  written {written / 1024:8.1f} KiB  {seconds:5.2f} s")  # fmt: skip
    worst_memory = max(r[0] for r in results.values())
    worst_disk = max(r[1] for r in results.values())
    print(f"  worst of any one: {worst_memory:.1f} MiB of children's memory, {worst_disk / 1024:.1f} KiB written; "
          f"baseline, a real 5 s recording: {baseline[0]:.1f} MiB, {baseline[1] / 1024:.1f} KiB, answers "
          f"{'/'.join(map(str, baseline[2]))} (the service itself: {own_kib / 1024:.0f} MiB)")  # fmt: skip


def _rss_kib(pid: int) -> int:
    try:
        with open(f"/proc/{pid}/status") as handle:
            return next((int(line.split()[1]) for line in handle if line.startswith("VmRSS:")), 0)
    except OSError:
        return 0


def health_ms(service: Service) -> list[float]:
    times = []
    for _ in range(HEALTH_CHECKS):
        began = time.perf_counter()
        if service.get("/health").status != 200:
            sys.exit("/health did not answer 200")
        times.append((time.perf_counter() - began) * 1000)
    return sorted(times)


def connections_held() -> None:
    """Connections from a process without the secret, half silent and half with a request
    begun and never finished, against a service started with a desktop's 1,024 open files."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory(prefix="bench-connections-") as cache:
        service = Service(free_port(), {"XDG_CACHE_HOME": cache},
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, hard), hard)))  # fmt: skip
        held: list[socket.socket] = []
        try:
            baseline = health_ms(service)
            for n in range(CONNECTIONS_HELD):
                connection = socket.create_connection(("127.0.0.1", service.port))
                if n % 2:
                    connection.sendall(b"GET /health HTTP/1.1\r\n")
                held.append(connection)
            loaded = health_ms(service)
            closed = 0
            for connection in held:
                connection.setblocking(False)
                try:
                    closed += connection.recv(1) == b""
                except BlockingIOError:
                    pass
                except ConnectionResetError:
                    closed += 1
        finally:
            for connection in held:
                connection.close()
            log = service.stop()
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    median = lambda times: times[len(times) // 2]  # noqa: E731
    print(f"connections held without the secret: {CONNECTIONS_HELD:,} (half silent, half with a request begun); "
          f"/health answered {HEALTH_CHECKS}/{HEALTH_CHECKS} in {median(loaded):.1f} ms median, {loaded[-1]:.1f} ms "
          f"worst (baseline with none held: {median(baseline):.1f} ms, {baseline[-1]:.1f} ms); the service closed "
          f"{closed:,} of them for room; log: {len(log.splitlines())} lines, {log.count('Traceback')} tracebacks")


def main() -> None:
    print("Reliability")
    if "--service-only" not in sys.argv:
        bridge_fuzz()
        writer_kills()
        app_kills()
        hostile_projects()
    secret_refusals()
    hostile_media()
    connections_held()


if __name__ == "__main__":
    main()
