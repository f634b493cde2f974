"""What ffprobe says about a media file, reduced to the few facts the editor uses."""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from pathlib import Path
from typing import Any, TypedDict

from .errors import NotFound, ProcessingError
from .tools import ffprobe_json


class VideoInfo(TypedDict):
    duration: float
    size: int
    format: str
    width: int
    height: int
    codec: str
    fps: float


@dataclass(frozen=True)
class MediaStreams:
    """The streams an export works with; cover art does not count as video."""

    duration: float
    has_video: bool
    has_audio: bool
    video_index: int  # absolute stream index of the picture stream, -1 without one
    width: int
    height: int
    fps: float


def finite_number(value: Any) -> float | None:
    """A number from ffprobe's text fields, or None when it is missing or not finite."""
    try:
        number = float(value)
    except (TypeError, ValueError):
        return None
    return number if math.isfinite(number) else None


def parse_rate(text: Any) -> float:
    """A frame rate as ffprobe writes it ("30000/1001", "25/1", "0/0") in frames per second."""
    if not isinstance(text, str) or not text:
        return 0.0
    numerator, _, denominator = text.partition("/")
    num = finite_number(numerator)
    den = finite_number(denominator) if denominator else 1.0
    if num is None or not den:
        return 0.0
    return num / den


def _picture_streams(probe: dict[str, Any]) -> list[dict[str, Any]]:
    return [
        s
        for s in probe.get("streams", [])
        if s.get("codec_type") == "video" and not s.get("disposition", {}).get("attached_pic")
    ]


def _audio_streams(probe: dict[str, Any]) -> list[dict[str, Any]]:
    return [s for s in probe.get("streams", []) if s.get("codec_type") == "audio"]


def _duration(probe: dict[str, Any]) -> float:
    found = finite_number(probe.get("format", {}).get("duration"))
    if found is not None:
        return found
    stream_durations = [finite_number(s.get("duration")) for s in probe.get("streams", [])]
    return max((d for d in stream_durations if d is not None), default=0.0)


def video_info_from_probe(probe: dict[str, Any], file_size: int) -> VideoInfo:
    """Build the `VideoInfo` record; an audio-only file has width, height and fps 0."""
    fmt = probe.get("format", {})
    pictures = _picture_streams(probe)
    audio = _audio_streams(probe)
    if not pictures and not audio:
        raise ProcessingError("The file has neither a video nor an audio stream")
    main = pictures[0] if pictures else audio[0]
    fps = 0.0
    if pictures:
        fps = parse_rate(main.get("avg_frame_rate")) or parse_rate(main.get("r_frame_rate"))
    return VideoInfo(
        duration=_duration(probe),
        size=file_size,
        format=str(fmt.get("format_name", "")),
        width=int(main.get("width", 0)) if pictures else 0,
        height=int(main.get("height", 0)) if pictures else 0,
        codec=str(main.get("codec_name", "")),
        fps=round(fps, 6),
    )


def streams_from_probe(probe: dict[str, Any]) -> MediaStreams:
    pictures = _picture_streams(probe)
    video = pictures[0] if pictures else {}
    fps = parse_rate(video.get("avg_frame_rate")) or parse_rate(video.get("r_frame_rate"))
    return MediaStreams(
        duration=_duration(probe),
        has_video=bool(pictures),
        video_index=int(video.get("index", -1)),
        has_audio=bool(_audio_streams(probe)),
        width=int(video.get("width", 0)),
        height=int(video.get("height", 0)),
        fps=fps,
    )


def require_file(path: str | Path, what: str = "Media file") -> Path:
    file = Path(path)
    if not str(path):
        raise ProcessingError(f"{what}: no path was given")
    if not file.exists():
        raise NotFound(f"{what} not found: {path}")
    if not file.is_file():
        raise ProcessingError(f"{what} is not a regular file: {path}")
    if not os.access(file, os.R_OK):
        raise ProcessingError(f"{what} cannot be read: {path}")
    return file


def get_video_info(path: str | Path) -> VideoInfo:
    file = require_file(path)
    return video_info_from_probe(ffprobe_json(file), file.stat().st_size)


def probe_streams(path: str | Path) -> MediaStreams:
    return streams_from_probe(ffprobe_json(require_file(path)))
