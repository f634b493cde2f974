#!/usr/bin/env python3
"""Waveform benchmark: the service's waveform rendering of a one-hour recording against a bare
ffmpeg decode of the same audio to the same rate and format (mono 16-bit PCM WAV).

Run: .venv/bin/python bench/waveform/run.py
The recording (a tone under noise, AAC in .m4a, 48 kHz stereo) is generated once per run in a
temporary folder: one minute encoded, repeated to an hour without re-encoding. Each side runs as its own child process tree: the waveform side is a Python
child calling the function the /audio/waveform route uses, with an empty cache folder, so it
probes and decodes every time; the baseline is ffmpeg alone. Wall time and peak resident memory
come from wait4() on that child, which covers the child and every descendant it waited for
(ffprobe, ffmpeg), so both sides are measured the same way. The sides alternate so both see the
same machine load; medians are printed with the ratios waveform / baseline.
"""

from __future__ import annotations

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BACKEND = ROOT / "backend"
sys.path.insert(0, str(BACKEND))

from quillora_backend.media_info import probe_streams  # noqa: E402
from quillora_backend.waveform import display_rate  # noqa: E402

DURATION_SECONDS = 3600
CHUNK_SECONDS = 60
RUNS = 3
GOAL = 1.2

# The child that renders one waveform, exactly as the route does, into the given cache folder.
WAVEFORM_CHILD = (
    "import sys; from pathlib import Path; sys.path.insert(0, sys.argv[1]);"
    "from quillora_backend.waveform import waveform_file;"
    "print(waveform_file(sys.argv[2], Path(sys.argv[3])))"
)


def make_recording(folder: Path) -> Path:
    """One minute of tone under noise encoded once, then repeated to an hour by stream copy."""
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


def measure(argv: list[str]) -> tuple[float, float]:
    """Wall seconds and peak resident MiB of `argv` and the descendants it waited for."""
    began = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - began
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed with status {child.returncode}: {' '.join(argv)}")
    return elapsed, usage.ru_maxrss / 1024  # ru_maxrss is in KiB on Linux


def waveform_argv(recording: Path, cache: Path) -> list[str]:
    return [sys.executable, "-c", WAVEFORM_CHILD, str(BACKEND), str(recording), str(cache)]


def baseline_argv(recording: Path, output: Path, rate: int) -> list[str]:
    return ["ffmpeg", "-nostdin", "-v", "error", "-i", str(recording), "-map", "0:a:0",
            "-ac", "1", "-ar", str(rate), "-c:a", "pcm_s16le", "-f", "wav", "-y", str(output)]  # fmt: skip


def main() -> int:
    results: dict[str, dict[str, list[float]]] = {"waveform": {"time": [], "memory": []},
                                                   "ffmpeg": {"time": [], "memory": []}}  # fmt: skip
    with tempfile.TemporaryDirectory(prefix="quillora-bench-waveform-") as work:
        folder = Path(work)
        began = time.perf_counter()
        recording = make_recording(folder)
        rate = display_rate(probe_streams(recording).duration)  # the rate the waveform renders at
        print(f"waveform benchmark: {DURATION_SECONDS / 3600:.0f} h recording generated in "
              f"{time.perf_counter() - began:.1f} s ({recording.stat().st_size / 2**20:.0f} MiB AAC), "
              f"display rate {rate} Hz, {RUNS} runs each, medians")  # fmt: skip
        baseline_output = folder / "baseline.wav"
        measure(baseline_argv(recording, baseline_output, rate))  # warm the file cache
        for run in range(RUNS):
            cache = folder / f"cache{run}"
            cache.mkdir()
            seconds, mib = measure(waveform_argv(recording, cache))
            results["waveform"]["time"].append(seconds)
            results["waveform"]["memory"].append(mib)
            rendered = next(cache.glob("*.wav"))
            seconds, mib = measure(baseline_argv(recording, baseline_output, rate))
            results["ffmpeg"]["time"].append(seconds)
            results["ffmpeg"]["memory"].append(mib)
            sizes = (rendered.stat().st_size, baseline_output.stat().st_size)
            if abs(sizes[0] - sizes[1]) > rate * 2:  # more than a second of samples apart
                raise RuntimeError(f"the two renderings differ in length: {sizes[0]} and {sizes[1]} bytes")
            rendered.unlink()
    medians = {side: {k: statistics.median(v) for k, v in values.items()} for side, values in results.items()}
    for side, label in (("waveform", "service waveform"), ("ffmpeg", "bare ffmpeg decode")):
        print(f"  {label:18s} time {medians[side]['time']:7.2f} s   peak memory {medians[side]['memory']:7.1f} MiB")
    time_ratio = medians["waveform"]["time"] / medians["ffmpeg"]["time"]
    memory_ratio = medians["waveform"]["memory"] / medians["ffmpeg"]["memory"]
    print(f"  ratio waveform / ffmpeg: time {time_ratio:.2f}x, peak memory {memory_ratio:.2f}x (goal <= {GOAL})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
