"""The one reader of media facts: what ffprobe says about a file, reduced to what the editor
uses (the first picture stream, cover art not counted, and the first sound stream)."""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from fractions import Fraction
from pathlib import Path
from typing import Any, TypedDict

from .errors import InvalidInput, NotFound
from .tools import (
    MAX_MEDIA_SECONDS,
    PROBE_MEMORY_BYTES,
    ffprobe_json,
    input_options,
    local_url,
    run_tool,
    tool_timeout,
)

# Common frame rates; a measured average within this relative distance of one of them is
# taken as that rate, so a phone's variable-rate 29.97-ish recording renders at 30000/1001.
STANDARD_RATES = tuple(
    Fraction(r) for r in ("24000/1001", "24", "25", "30000/1001", "30", "48", "50", "60000/1001", "60")
)
RATE_SNAP_TOLERANCE = 0.005
# A rate outside this range is a container's time base rather than a frame rate
# (variable-rate files often report 90000 or 1000 as r_frame_rate).
MIN_RATE, MAX_RATE = Fraction(1), Fraction(120)
FALLBACK_RATE = Fraction(30)


@dataclass(frozen=True)
class VideoFacts:
    index: int  # absolute stream index, as in "0:3"
    width: int  # as displayed: rotation applied, non-square pixels widened
    height: int
    rate: Fraction  # the constant rate the picture is rendered and timed at
    codec: str


@dataclass(frozen=True)
class AudioFacts:
    index: int
    sample_rate: int
    channels: int
    codec: str


@dataclass(frozen=True)
class MediaFacts:
    path: str
    duration: float
    video: VideoFacts | None
    audio: AudioFacts | None
    container: str = ""  # ffprobe's format name, such as "mov,mp4,m4a,3gp,3g2,mj2"
    # The file's first timestamp. Readers that take the file as it is (ffmpeg's `movie`
    # sources, the concat demuxer) see times this much later than ffmpeg's own inputs, which
    # start every file at 0.
    start_time: float = 0.0


class VideoInfo(TypedDict):
    duration: float
    size: int
    format: str
    width: int
    height: int
    codec: str
    fps: float


def finite_number(value: Any) -> float | None:
    """A number from ffprobe's text fields, or None when it is missing or not finite."""
    try:
        number = float(value)
    except (TypeError, ValueError):
        return None
    return number if math.isfinite(number) else None


def _fraction(text: Any) -> Fraction | None:
    if not isinstance(text, str) or not text:
        return None
    try:
        value = Fraction(text.replace(":", "/"))
    except (ValueError, ZeroDivisionError):
        return None
    return value if value > 0 else None


def render_rate(stream: dict[str, Any]) -> Fraction:
    """The constant frame rate of a picture stream.

    The average rate describes a variable-rate recording best; r_frame_rate is the fallback.
    """
    for key in ("avg_frame_rate", "r_frame_rate"):
        rate = _fraction(stream.get(key))
        if rate is not None and MIN_RATE <= rate <= MAX_RATE:
            nearest = min(STANDARD_RATES, key=lambda standard: abs(rate - standard))
            if abs(rate - nearest) <= nearest * Fraction(RATE_SNAP_TOLERANCE):
                return nearest
            return rate.limit_denominator(1001)
    return FALLBACK_RATE


def _rotation(stream: dict[str, Any]) -> int:
    for side in stream.get("side_data_list", []) or []:
        if "rotation" in side:
            return int(finite_number(side["rotation"]) or 0)
    return int(finite_number((stream.get("tags") or {}).get("rotate")) or 0)


def _video(stream: dict[str, Any]) -> VideoFacts:
    width, height = int(stream.get("width") or 0), int(stream.get("height") or 0)
    aspect = _fraction(stream.get("sample_aspect_ratio")) or Fraction(1)
    if aspect != 1:
        width = round(width * aspect)
    if abs(_rotation(stream)) % 180 == 90:
        width, height = height, width
    return VideoFacts(
        index=int(stream.get("index", 0)),
        width=width,
        height=height,
        rate=render_rate(stream),
        codec=str(stream.get("codec_name", "")),
    )


def _audio(stream: dict[str, Any]) -> AudioFacts:
    return AudioFacts(
        index=int(stream.get("index", 0)),
        sample_rate=int(finite_number(stream.get("sample_rate")) or 0),
        channels=int(stream.get("channels") or 0),
        codec=str(stream.get("codec_name", "")),
    )


def _duration(probe: dict[str, Any]) -> float:
    """The container's duration, else the longest stream's; never above MAX_MEDIA_SECONDS,
    whatever a header claims."""
    found = finite_number((probe.get("format") or {}).get("duration"))
    if found is None or found <= 0:
        durations = [finite_number(s.get("duration")) for s in probe.get("streams", [])]
        found = max((d for d in durations if d is not None), default=0.0)
    return min(max(found, 0.0), float(MAX_MEDIA_SECONDS))


def facts_from_probe(path: str, probe: dict[str, Any]) -> MediaFacts:
    streams = probe.get("streams", [])
    pictures = [
        s
        for s in streams
        if s.get("codec_type") == "video" and not (s.get("disposition") or {}).get("attached_pic")
    ]
    sounds = [s for s in streams if s.get("codec_type") == "audio"]
    return MediaFacts(
        path=path,
        duration=_duration(probe),
        video=_video(pictures[0]) if pictures else None,
        audio=_audio(sounds[0]) if sounds else None,
        container=str((probe.get("format") or {}).get("format_name", "")),
        start_time=finite_number((probe.get("format") or {}).get("start_time")) or 0.0,
    )


def video_info(facts: MediaFacts, file_size: int) -> VideoInfo:
    """The `VideoInfo` record; a sound-only file has width, height and fps 0 and names the
    sound's codec."""
    if facts.video is None and facts.audio is None:
        raise InvalidInput(f"{facts.path} has neither a video nor an audio stream")
    video = facts.video
    return VideoInfo(
        duration=facts.duration,
        size=file_size,
        format=facts.container,
        width=video.width if video else 0,
        height=video.height if video else 0,
        codec=video.codec if video else facts.audio.codec if facts.audio else "",
        fps=round(float(video.rate), 6) if video else 0.0,
    )


def require_file(path: str | Path, what: str = "Media file") -> Path:
    file = Path(path)
    if not str(path):
        raise InvalidInput(f"{what}: no path was given")
    if not file.exists():
        raise NotFound(f"{what} not found: {path}")
    if not file.is_file():
        raise InvalidInput(f"{what} is not a regular file: {path}")
    if not os.access(file, os.R_OK):
        raise InvalidInput(f"{what} cannot be read: {path}")
    return file


def probe_media(path: str | Path) -> MediaFacts:
    """The facts of a file that is known to exist (see `require_file`)."""
    return facts_from_probe(str(path), ffprobe_json(path))


def content_duration(facts: MediaFacts) -> float:
    """How long the file's first picture (or sound) really lasts: the end of its last packet,
    read through the whole file (nothing decoded), so a header's claim does not count. Never
    more than the claimed duration."""
    stream = facts.video or facts.audio
    if stream is None:
        return 0.0
    done = run_tool(
        ["ffprobe", "-v", "error", *input_options(), "-select_streams", str(stream.index),
         "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0", local_url(facts.path)],
        what=f"Reading the length of {facts.path}", timeout=tool_timeout(facts.duration), memory_bytes=PROBE_MEMORY_BYTES,
    )  # fmt: skip
    end = 0.0
    for line in done.stdout.decode("ascii", errors="replace").splitlines():
        pts, _, length = line.partition(",")
        start = finite_number(pts)
        if start is not None:
            end = max(end, start + (finite_number(length) or 0.0))
    return min(facts.duration, max(0.0, end - facts.start_time))


def get_video_info(path: str | Path) -> VideoInfo:
    file = require_file(path)
    return video_info(probe_media(file), file.stat().st_size)
