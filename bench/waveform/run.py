#!/usr/bin/env python3
"""Waveform benchmark: the service's waveform rendering of a one-hour recording against a bare
ffmpeg decode of the same audio to the same rate and format (mono 16-bit PCM WAV).

Run: .venv/bin/python bench/waveform/run.py

The recording (a tone under noise, AAC in .m4a, 48 kHz stereo) is generated once per run in a
temporary folder: one minute is encoded, then repeated to an hour without re-encoding.

Each side runs as its own child process tree. The waveform side is a Python child calling the
function the /audio/waveform route uses, with an empty cache folder, so it probes and decodes
every time; the baseline is ffmpeg alone with its default resampler. Both are measured the same
way: wall time; the peak of the whole tree's resident memory (the Python child and its ffmpeg
together), sampled every 50 ms; and ru_maxrss from wait4(), the largest peak of any single
process in the tree. The sides alternate so both see the same machine load; medians are printed
with the ratios waveform / baseline.
"""

from __future__ import annotations

import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BACKEND = ROOT / "backend"
sys.path.insert(0, str(BACKEND))
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "bench" / "lib"))

from quillora_backend.media_info import probe_media  # noqa: E402
from quillora_backend.waveform import display_rate  # noqa: E402
from process_tree import measure  # noqa: E402
from smoke import size  # noqa: E402

DURATION_SECONDS = size(3600, 120)
CHUNK_SECONDS = 60
RUNS = size(3, 1)
GOAL = 1.2

# The child that renders one waveform, exactly as the route does, into the given cache folder.
WAVEFORM_CHILD = (
    "import sys; from pathlib import Path; sys.path.insert(0, sys.argv[1]);"
    "from quillora_backend.waveform import waveform_file;"
    "print(waveform_file(sys.argv[2], Path(sys.argv[3])))"
)
# The same child with nothing to render: what the interpreter and the import alone hold.
IDLE_CHILD = (
    "import sys, time; sys.path.insert(0, sys.argv[1]);"
    "import quillora_backend.waveform; time.sleep(0.5)"
)


def make_recording(folder: Path) -> Path:
    minute = folder / "minute.m4a"
    sound = (
        f"sine=frequency=220:sample_rate=48000:duration={CHUNK_SECONDS}[tone];"
        f"anoisesrc=color=pink:amplitude=0.2:sample_rate=48000:duration={CHUNK_SECONDS}[noise];"
        "[tone][noise]amix=inputs=2,aformat=channel_layouts=stereo"
    )
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-filter_complex", sound,
         "-c:a", "aac", "-b:a", "96k", "-y", str(minute)],
        check=True,
    )  # fmt: skip
    target = folder / "hour.m4a"
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-stream_loop", str(DURATION_SECONDS // CHUNK_SECONDS - 1),
         "-i", str(minute), "-c", "copy", "-y", str(target)],
        check=True,
    )  # fmt: skip
    minute.unlink()
    return target


def triple(found) -> tuple[float, float, float]:
    return found.seconds, found.tree_mib, found.largest_mib


def waveform_argv(recording: Path, cache: Path) -> list[str]:
    return [sys.executable, "-c", WAVEFORM_CHILD, str(BACKEND), str(recording), str(cache)]


def baseline_argv(recording: Path, output: Path, rate: int) -> list[str]:
    return ["ffmpeg", "-nostdin", "-v", "error", "-i", str(recording), "-map", "0:a:0",
            "-ac", "1", "-ar", str(rate), "-c:a", "pcm_s16le", "-f", "wav", "-y", str(output)]  # fmt: skip


def main() -> int:
    figures: dict[str, list[tuple[float, float, float]]] = {"waveform": [], "ffmpeg": []}
    with tempfile.TemporaryDirectory(prefix="quillora-bench-waveform-") as work:
        folder = Path(work)
        began = time.perf_counter()
        recording = make_recording(folder)
        rate = display_rate(probe_media(recording).duration)  # the rate the waveform renders at
        print(f"waveform benchmark: {DURATION_SECONDS / 3600:.2f} h recording generated in {time.perf_counter() - began:.1f} s "
              f"({recording.stat().st_size / 2**20:.0f} MiB AAC), display rate {rate} Hz, "
              f"{RUNS} runs each, medians")  # fmt: skip
        baseline_output = folder / "baseline.wav"
        measure(baseline_argv(recording, baseline_output, rate))  # warm the file cache
        for run in range(RUNS):
            cache = folder / f"cache{run}"
            cache.mkdir()
            figures["waveform"].append(triple(measure(waveform_argv(recording, cache))))
            figures["ffmpeg"].append(triple(measure(baseline_argv(recording, baseline_output, rate))))
            rendered = next(cache.glob("*.wav"))
            sizes = rendered.stat().st_size, baseline_output.stat().st_size
            if abs(sizes[0] - sizes[1]) > 2 * rate:  # more than a second of samples apart
                raise RuntimeError(f"the renderings differ in length: {sizes[0]} and {sizes[1]} bytes")
            rendered.unlink()
        idle_mib = measure([sys.executable, "-c", IDLE_CHILD, str(BACKEND)]).tree_mib
    medians = {side: [statistics.median(column) for column in zip(*rows)] for side, rows in figures.items()}
    for side, label in (("waveform", "service waveform"), ("ffmpeg", "bare ffmpeg decode")):
        seconds, tree, single = medians[side]
        print(f"  {label:18s} time {seconds:6.2f} s   peak memory {tree:6.1f} MiB "
              f"(largest process {single:6.1f} MiB)")  # fmt: skip
    ratios = [w / f for w, f in zip(medians["waveform"], medians["ffmpeg"])]
    print(f"  ratio waveform / ffmpeg: time {ratios[0]:.2f}x, peak memory {ratios[1]:.2f}x "
          f"(largest process {ratios[2]:.2f}x); goal <= {GOAL}")  # fmt: skip
    print(f"  (of the waveform's peak, {idle_mib:.1f} MiB is the Python child's interpreter and imports at rest,"
          " which the running service holds anyway)")  # fmt: skip
    return 0


if __name__ == "__main__":
    sys.exit(main())
