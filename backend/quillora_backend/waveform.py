"""Waveform renderings: a low-rate mono 16-bit WAV of a recording's sound, cached on disk."""

from __future__ import annotations

import hashlib
import os
from pathlib import Path

from .atomic import atomic_output
from .media_info import content_duration, probe_media, require_file
from .tools import MAX_MEDIA_SECONDS, ffmpeg_argv, input_args, local_url, run_tool, tool_timeout

# A 5-hour recording at 1 kHz is 18 million samples: the largest the timeline should have to
# hold (about 72 MB as floats). Shorter recordings get up to 8 kHz, far more detail than any
# zoom level shows.
MAX_SAMPLES = 18_000_000
MAX_RATE = 8000
MIN_RATE = 100
RATE_STEP = 100
# Bump when the rendering changes, so cached files of the old kind are not served.
FORMAT_VERSION = 1
# Near-plain decimation (the shortest resampling filter, no cutoff): the display needs the
# loudness envelope, which a full low-pass filter would shrink for voices whose energy lies
# above the new Nyquist frequency. (filter_size=0 crashes ffmpeg 5.1 on some inputs.)
DECIMATE = "filter_size=1:phase_shift=0:cutoff=1"
# No rendering is larger than this, whatever the file claims: display_rate keeps the samples
# within MAX_SAMPLES for any duration (16-bit mono), plus the WAV header and a margin.
MAX_FILE_BYTES = MAX_SAMPLES * 2 + 4096


def display_rate(duration: float) -> int:
    """Samples per second for a recording of `duration` seconds."""
    if duration <= 0:
        return MAX_RATE
    rate = int(MAX_SAMPLES / duration) // RATE_STEP * RATE_STEP
    return max(MIN_RATE, min(MAX_RATE, rate))


def cache_dir() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(base) / "com.quillora.app" / "waveforms"


def cache_key(path: Path, size: int, mtime_ns: int) -> str:
    text = f"{FORMAT_VERSION}\0{path}\0{size}\0{mtime_ns}"
    return hashlib.sha256(text.encode("utf-8", errors="surrogateescape")).hexdigest()


def waveform_file(path: str | Path, cache: Path | None = None) -> Path:
    """The cached waveform of the media at `path`, rendered first when needed."""
    source = Path(os.path.abspath(require_file(path)))
    stat = source.stat()
    folder = cache or cache_dir()
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / f"{cache_key(source, stat.st_size, stat.st_mtime_ns)}.wav"
    if target.is_file() and target.stat().st_size > 44:
        return target
    media = probe_media(source)
    rate = display_rate(media.duration)
    if media.audio is not None:
        inputs = [*input_args(source), "-map", "0:a:0", "-af", f"aresample={rate}:{DECIMATE}", "-t", str(MAX_MEDIA_SECONDS)]
    else:
        # Silence as long as the picture really is, so the timeline can still show and edit
        # the recording: the header's duration alone could be any length.
        length = content_duration(media)
        inputs = ["-f", "lavfi", "-i", f"anullsrc=r={rate}:cl=mono", "-t", f"{max(length, 0.01):.3f}"]
    with atomic_output(target) as tmp:
        run_tool(
            ffmpeg_argv(*inputs, "-ac", "1", "-ar", str(rate), "-c:a", "pcm_s16le", "-fs", str(MAX_FILE_BYTES),
                        "-fflags", "+bitexact", "-f", "wav", "-y", local_url(tmp)),
            what=f"Waveform of {source}", timeout=tool_timeout(media.duration),
        )  # fmt: skip
    return target
