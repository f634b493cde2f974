"""Export renderer benchmark: a 10-minute 720p recording with 100 cuts, rendered through the
renderer, against a bare ffmpeg encode of the same kept length with the same encoder settings.

Prints both times, their ratio (goal: at most 1.1) and the output's audio/video length
difference. The source is generated once into a temporary folder and reused by later runs.
Run as `.venv/bin/python bench/export/run.py [--minutes N] [--cuts N] [--rounds N]`.
"""

from __future__ import annotations

import argparse
import json
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "backend"))

from quillora_backend.export.formats import AAC, X264  # noqa: E402
from quillora_backend.export.request import parse_export_request  # noqa: E402
from quillora_backend.export.runner import run_export  # noqa: E402

CUT_LENGTH_S = 0.6  # about one removed word or pause per cut


def generate_source(folder: Path, minutes: float) -> Path:
    source = folder / f"recording-{minutes:g}min-720p.mp4"
    if source.exists():
        return source
    print(f"generating a {minutes:g}-minute 720p recording (once) ...", flush=True)
    seconds = str(minutes * 60)
    partial = source.with_suffix(".partial.mp4")
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-y",
         "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
         "-t", seconds, "-c:v", "libx264", "-preset", "ultrafast", "-g", "60",
         "-c:a", "aac", "-b:a", "128k", str(partial)],
        check=True,
    )  # fmt: skip
    partial.rename(source)
    return source


def keep_segments(duration: float, cuts: int) -> list[dict[str, float]]:
    """`cuts` cuts of CUT_LENGTH_S spread evenly, at positions off the frame grid."""
    step = duration / (cuts + 1)
    segments, start = [], 0.0
    for i in range(1, cuts + 1):
        cut = i * step + 0.0123 * (i % 7)
        segments.append({"start": start, "end": cut})
        start = cut + CUT_LENGTH_S
    segments.append({"start": start, "end": duration})
    return segments


def stream_durations(path: Path) -> dict[str, float]:
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", str(path)],
        capture_output=True, text=True, check=True,
    ).stdout  # fmt: skip
    return {s["codec_type"]: float(s["duration"]) for s in json.loads(out)["streams"]}


class Timer:
    """Wall-clock time and the CPU time of child processes (ffmpeg) over a block. On a shared
    machine the CPU time is the steadier figure; both are printed."""

    def __enter__(self):
        self.wall = time.perf_counter()
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.cpu = usage.ru_utime + usage.ru_stime
        return self

    def __exit__(self, *exc):
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.wall = time.perf_counter() - self.wall
        self.cpu = usage.ru_utime + usage.ru_stime - self.cpu

    @staticmethod
    def fastest(timers: list[Timer]) -> Timer:
        best = Timer()
        best.wall = min(t.wall for t in timers)
        best.cpu = min(t.cpu for t in timers)
        return best


def bare_encode(source: Path, target: Path, seconds: float) -> Timer:
    with Timer() as timer:
        subprocess.run(
            ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", str(source), "-t", f"{seconds:.6f}",
             *X264, "-pix_fmt", "yuv420p", *AAC, "-movflags", "+faststart", str(target)],
            check=True,
        )  # fmt: skip
    return timer


def render(source: Path, target: Path, segments: list[dict[str, float]]) -> Timer:
    request = parse_export_request({
        "input_path": str(source), "output_path": str(target), "keep_segments": segments,
        "mode": "reencode", "resolution": "720p", "format": "mp4",
    })  # fmt: skip
    with Timer() as timer:
        run_export(request, lambda percent, stage: None)
    return timer


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--cuts", type=int, default=100)
    parser.add_argument("--rounds", type=int, default=1, help="alternate runs; the fastest of each counts")
    args = parser.parse_args()
    cache = Path(tempfile.gettempdir()) / "quillora-bench-export"
    cache.mkdir(exist_ok=True)
    source = generate_source(cache, args.minutes)
    duration = args.minutes * 60
    segments = keep_segments(duration, args.cuts)
    kept = sum(s["end"] - s["start"] for s in segments)
    baselines, renders = [], []
    with tempfile.TemporaryDirectory(prefix="quillora-bench-") as folder:
        out = Path(folder)
        for _ in range(max(1, args.rounds)):
            baselines.append(bare_encode(source, out / "bare.mp4", kept))
            renders.append(render(source, out / "edited.mp4", segments))
        found = stream_durations(out / "edited.mp4")
    baseline = Timer.fastest(baselines)
    renderer = Timer.fastest(renders)
    frame = 1 / 30
    print(f"source: {args.minutes:g} min 720p30, {args.cuts} cuts, kept {kept:.3f} s, fastest of {len(renders)}")
    print(f"bare ffmpeg encode of {kept:.1f} s: {baseline.wall:.1f} s wall, {baseline.cpu:.1f} s CPU")
    print(f"renderer with {args.cuts} cuts:      {renderer.wall:.1f} s wall, {renderer.cpu:.1f} s CPU")
    print(f"ratio renderer / bare: {renderer.wall / baseline.wall:.3f} wall, {renderer.cpu / baseline.cpu:.3f} CPU"
          " (goal <= 1.1)")
    print(f"output video {found['video']:.4f} s, audio {found['audio']:.4f} s:"
          f" difference {abs(found['video'] - found['audio']) * 1000:.1f} ms"
          f" ({abs(found['video'] - found['audio']) / frame:.2f} frames)")  # fmt: skip
    print(f"output length vs kept sum: {(found['video'] - kept) * 1000:+.1f} ms")


if __name__ == "__main__":
    main()
