"""Export renderer benchmarks, each against a bare ffmpeg encode of the same kept length with
the same encoder settings, measured in the same run. Goal: renderer / bare at most 1.1.

- Cuts: a 10-minute 720p recording with 100 cuts (`--minutes`, `--cuts`).
- Scale: a 1-hour 360p recording of which 10 minutes are kept, in 10, 100 and 1,000 pieces;
  time and peak memory of each render. The bare encode reads only the 10 minutes it encodes;
  the renderer has to find them in the hour.
- Loudness: every Normalize-loudness target on every format, for a typical and a high-range
  podcast-like recording (`testing/podcast_signals.py`, made from the shared real speech):
  integrated loudness and true peak of the file as ffmpeg's EBU R128 meter reads it, against
  the goal of the target within 1 LU and true peak at or below -1 dBTP, or a note in the answer
  saying how near the export came.

Each render runs in a child process calling the renderer as `POST /export` does; both sides
are measured the same way (`bench/process_tree.py`): wall time, CPU time of the process tree
(the steadier figure on a shared machine), and peak memory. Sources are low-complexity lavfi
patterns, generated once into a temporary folder and reused by later runs.
Run as `.venv/bin/python bench/export/run.py [--only cuts|scale|loudness] [--minutes N] [--cuts N]`;
with QUILLORA_BENCH_SMOKE=1 every row runs at a tiny size (its figures mean nothing).
"""

from __future__ import annotations

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BACKEND = ROOT / "backend"
sys.path.insert(0, str(BACKEND))
sys.path.insert(0, str(ROOT / "bench"))

from lib.smoke import size  # noqa: E402
from process_tree import Measure, measure  # noqa: E402
from quillora_backend.export.formats import AAC, X264  # noqa: E402
from quillora_backend.export.request import parse_export_request  # noqa: E402
from quillora_backend.export.runner import run_export  # noqa: E402
from testing.podcast_signals import KINDS, podcast_recording  # noqa: E402

CUT_LENGTH_S = 0.6  # about one removed word or pause per cut
SCALE_HOURS_S = size(3600.0, 120.0)
SCALE_KEPT_S = size(600.0, 20.0)
SCALE_PIECES = size((10, 100, 1000), (2, 5))
LOUDNESS_TARGETS = size((-23, -16, -14, -11, -9), (-14,))
LOUDNESS_FORMATS = size(("mp4", "mov", "webm", "wav", "mp3", "m4a"), ("wav",))
GOAL = 1.1

# The child that renders one export exactly as the service does (no progress reader).
RENDER_CHILD = (
    "import json, sys; sys.path.insert(0, sys.argv[1]);"
    "from quillora_backend.export.request import parse_export_request;"
    "from quillora_backend.export.runner import run_export;"
    "run_export(parse_export_request(json.loads(sys.argv[2])), lambda percent, stage: None)"
)
# The same child with nothing to render: what the interpreter and the imports alone hold.
IDLE_CHILD = "import sys, time; sys.path.insert(0, sys.argv[1]); import quillora_backend.export.runner; time.sleep(0.5)"


def generate(target: Path, size: str, seconds: float, pattern: str) -> Path:
    """A recording of a lavfi pattern with a tone: one minute encoded, then repeated without
    re-encoding (a key frame every 2 s, as cameras and screen recorders write)."""
    if target.exists():
        return target
    print(f"generating {target.name} (once) ...", flush=True)
    minute = target.with_name(f".{target.stem}.{os.getpid()}.minute.mp4")
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-y",
         "-f", "lavfi", "-i", f"{pattern}=size={size}:rate=30",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
         "-t", "60", "-c:v", "libx264", "-preset", "ultrafast", "-g", "60",
         "-c:a", "aac", "-b:a", "96k", str(minute)],
        check=True,
    )  # fmt: skip
    partial = target.with_name(f".{target.stem}.{os.getpid()}.partial.mp4")
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-y", "-stream_loop", str(round(seconds / 60) - 1),
         "-i", str(minute), "-c", "copy", "-t", f"{seconds}", str(partial)],
        check=True,
    )  # fmt: skip
    minute.unlink()
    partial.rename(target)
    return target


def spread(duration: float, kept: float, pieces: int) -> list[dict[str, float]]:
    """`pieces` keep segments of equal length spread evenly, at positions off the frame grid."""
    period, length = duration / pieces, kept / pieces
    return [{"start": i * period + 0.0123 * (i % 7), "end": i * period + 0.0123 * (i % 7) + length}
            for i in range(pieces)]  # fmt: skip


def between_cuts(duration: float, cuts: int) -> list[dict[str, float]]:
    """`cuts` cuts of CUT_LENGTH_S spread evenly, at positions off the frame grid."""
    step = duration / (cuts + 1)
    segments, start = [], 0.0
    for i in range(1, cuts + 1):
        cut = i * step + 0.0123 * (i % 7)
        segments.append({"start": start, "end": cut})
        start = cut + CUT_LENGTH_S
    segments.append({"start": start, "end": duration})
    return segments


def bare_encode(source: Path, target: Path, seconds: float, scale: str | None) -> Measure:
    video = [*X264, "-pix_fmt", "yuv420p"] + (["-vf", scale] if scale else [])
    return measure(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", str(source), "-t", f"{seconds:.6f}",
                    *video, *AAC, "-movflags", "+faststart", str(target)])  # fmt: skip


def render(source: Path, target: Path, segments: list[dict[str, float]], resolution: str | None) -> Measure:
    body = {"input_path": str(source), "output_path": str(target), "keep_segments": segments,
            "mode": "reencode", "format": "mp4"} | ({"resolution": resolution} if resolution else {})  # fmt: skip
    return measure([sys.executable, "-c", RENDER_CHILD, str(BACKEND), json.dumps(body)])


def stream_durations(path: Path) -> dict[str, float]:
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", str(path)],
        capture_output=True, text=True, check=True,
    ).stdout  # fmt: skip
    return {s["codec_type"]: float(s["duration"]) for s in json.loads(out)["streams"]}


def line(label: str, found: Measure, baseline: Measure | None = None) -> str:
    text = (f"  {label:24s} {found.seconds:7.1f} s wall {found.cpu_seconds:7.1f} s CPU"
            f" {found.tree_mib:7.1f} MiB peak")  # fmt: skip
    if baseline is not None:
        text += (f"   ratio {found.seconds / baseline.seconds:.2f} wall, {found.cpu_seconds / baseline.cpu_seconds:.2f}"
                 f" CPU, {found.tree_mib / baseline.tree_mib:.2f} memory")  # fmt: skip
    return text


def check_length(path: Path, kept: float, frame: float) -> str:
    found = stream_durations(path)
    return (f"output video {found['video']:.3f} s, audio {found['audio']:.3f} s, kept {kept:.3f} s:"
            f" picture off by {(found['video'] - kept) / frame:+.2f} frames,"
            f" sound vs picture {(found['audio'] - found['video']) * 1000:+.1f} ms")  # fmt: skip


def cuts_row(cache: Path, work: Path, minutes: float, cuts: int) -> None:
    source = generate(cache / f"recording-{minutes:g}min-720p.mp4", "1280x720", minutes * 60, "testsrc2")
    segments = between_cuts(minutes * 60, cuts)
    kept = sum(s["end"] - s["start"] for s in segments)
    print(f"cuts: {minutes:g} min 720p30, {cuts} cuts, kept {kept:.1f} s, rendered at 720p")
    baseline = bare_encode(source, work / "bare.mp4", kept, None)
    print(line("bare ffmpeg encode", baseline))
    rendered = render(source, work / "edited.mp4", segments, "720p")
    print(line(f"renderer, {cuts} cuts", rendered, baseline) + f" (goal <= {GOAL})")
    print("  " + check_length(work / "edited.mp4", kept, 1 / 30))


def scale_row(cache: Path, work: Path) -> None:
    source = generate(cache / f"recording-{SCALE_HOURS_S / 3600:g}h-360p.mp4", "640x360", SCALE_HOURS_S, "testsrc")
    print(f"scale: {SCALE_HOURS_S / 60:g} min 360p30, {SCALE_KEPT_S / 60:g} min kept in {', '.join(map(str, SCALE_PIECES))} pieces,"
          " rendered at the source's size")  # fmt: skip
    baseline = bare_encode(source, work / "bare.mp4", SCALE_KEPT_S, None)
    print(line(f"bare encode of {SCALE_KEPT_S / 60:g} min", baseline))
    for pieces in SCALE_PIECES:
        target = work / f"scale{pieces}.mp4"
        rendered = render(source, target, spread(SCALE_HOURS_S, SCALE_KEPT_S, pieces), None)
        print(line(f"renderer, {pieces} pieces", rendered, baseline))
        print("    " + check_length(target, SCALE_KEPT_S, 1 / 30))
        target.unlink()
    idle = measure([sys.executable, "-c", IDLE_CHILD, str(BACKEND)]).tree_mib
    print(f"  (goal <= {GOAL} at every count; of each renderer's peak, {idle:.1f} MiB is the Python child's"
          " interpreter and imports at rest, which the running service holds anyway)")  # fmt: skip


def loudness_of(path: Path) -> tuple[float, float]:
    """Integrated loudness (LUFS) and true peak (dBTP) of a file's sound."""
    report = subprocess.run(
        ["ffmpeg", "-nostdin", "-hide_banner", "-i", str(path), "-map", "0:a:0",
         "-af", "ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
        capture_output=True, text=True, check=True,
    ).stderr  # fmt: skip
    summary = report[report.rindex("Summary:") :]
    integrated = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    return integrated, float(re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))


def loudness_rows(cache: Path, work: Path) -> None:
    print("loudness: every target and format; integrated LUFS / true peak dBTP of the file"
          " (goal: target +-1 LU and peak <= -1, or a note)")  # fmt: skip
    for kind in KINDS:
        source = podcast_recording(kind, cache)
        if source is None:
            print(f"  {kind}: skipped, the shared real speech recording is not on this machine")
            continue
        before = loudness_of(source)
        print(f"  {kind} recording: {before[0]:.1f} LUFS, true peak {before[1]:.1f} dBTP")
        for target in LOUDNESS_TARGETS:
            cells, notes, met = [], set(), 0
            for fmt in LOUDNESS_FORMATS:
                out = work / f"loud.{fmt}"
                body = {"input_path": str(source), "output_path": str(out), "mode": "reencode", "format": fmt,
                        "keep_segments": [{"start": 0, "end": 3600}], "normalize_loudness": True,
                        "normalize_target_lufs": target}  # fmt: skip
                result = run_export(parse_export_request(body), lambda percent, stage: None)
                integrated, peak = loudness_of(out)
                noted = bool(result.get("notes"))
                notes.update(result.get("notes", []))
                met += abs(integrated - target) <= 1 and peak <= -1
                cells.append(f"{fmt} {integrated:6.1f}/{peak:5.1f}{'*' if noted else ' '}")
                out.unlink()
            print(f"    {target:4d} LUFS: {' '.join(cells)}   {met}/{len(LOUDNESS_FORMATS)} met")
            for note in sorted(notes):
                print(f"           * {note}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", choices=("cuts", "scale", "loudness"))
    parser.add_argument("--minutes", type=float, default=size(10, 0.2))
    parser.add_argument("--cuts", type=int, default=size(100, 3))
    args = parser.parse_args()
    cache = Path(tempfile.gettempdir()) / "quillora-bench-export"
    cache.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quillora-bench-") as folder:
        if args.only in (None, "cuts"):
            cuts_row(cache, Path(folder), args.minutes, args.cuts)
        if args.only in (None, "scale"):
            scale_row(cache, Path(folder))
        if args.only in (None, "loudness"):
            loudness_rows(cache, Path(folder))


if __name__ == "__main__":
    main()
