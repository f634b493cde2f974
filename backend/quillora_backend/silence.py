"""Finding the pauses of a recording with ffmpeg's silencedetect."""

from __future__ import annotations

from pathlib import Path
from typing import TypedDict

from .errors import InvalidInput
from .media_info import probe_media, require_file
from .speech.audio import parse_silencedetect
from .tools import MAX_MEDIA_SECONDS, ffmpeg_argv, input_args, run_tool, tool_timeout


class PauseRange(TypedDict):
    start: float
    end: float
    duration: float


# A pause longer than a day is no pause in a recording; far larger values are beyond what
# ffmpeg takes as a duration and would fail there as a processing error.
MAX_PAUSE_MS = 24 * 3600 * 1000


def detect_silence(path: str | Path, min_silence_ms: float, silence_db: float) -> list[PauseRange]:
    """Stretches quieter than `silence_db` dBFS for at least `min_silence_ms`, in time order."""
    if min_silence_ms <= 0:
        raise InvalidInput("The minimum pause length must be above 0 ms")
    if min_silence_ms > MAX_PAUSE_MS:
        raise InvalidInput(f"The minimum pause length must be at most {MAX_PAUSE_MS} ms (a day)")
    if silence_db > 0:
        raise InvalidInput("The silence threshold must be 0 dB or below")
    file = require_file(path)
    media = probe_media(file)
    if media.audio is None:
        raise InvalidInput(f"{file} has no audio in which to look for pauses")
    argv = ffmpeg_argv(
        *input_args(file), "-map", "0:a:0", "-vn", "-t", str(MAX_MEDIA_SECONDS),
        # one channel, so a pause is silence on the mix rather than on every channel; the
        # duration in plain decimals, as ffmpeg reads no exponent there
        "-af", f"aformat=channel_layouts=mono,silencedetect=noise={silence_db:g}dB:d={min_silence_ms / 1000:.6f}",
        "-f", "null", "-",
        loglevel="info",
    )  # fmt: skip
    log = run_tool(argv, what=f"Silence detection in {file}", timeout=tool_timeout(media.duration)).stderr.decode("utf-8", errors="replace")
    return [
        PauseRange(start=round(p.start, 3), end=round(p.end, 3), duration=round(p.end - p.start, 3))
        for p in parse_silencedetect(log, media.duration)
        if p.end > p.start
    ]
