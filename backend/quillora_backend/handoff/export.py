"""Writing a timeline file of an edit: the request, the recording's facts, the file."""

from __future__ import annotations

import os
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path
from typing import Any, TypedDict

from ..atomic import write_text_atomic
from ..errors import FieldError
from ..export.layout import clip_to_media
from ..export.preflight import check_targets, probe_input
from ..export.request import ExportRequest, parse_export_request
from ..media_info import MediaFacts
from .clips import SOUND_ONLY_RATE, Edit, Source, build_clips
from .edl import write_edl
from .fcpxml import write_fcpxml
from .mlt import write_kdenlive, write_shotcut

# "mlt" is Shotcut's project (its own extension); Kdenlive opens only its own layout.
WRITERS: dict[str, Callable[[Edit], str]] = {
    "mlt": write_shotcut, "kdenlive": write_kdenlive, "edl": write_edl, "fcpxml": write_fcpxml,
}


@dataclass(frozen=True)
class TimelineRequest:
    format: str
    edit: ExportRequest  # the paths, keep segments and zones, read as an export request reads them


class TimelineResult(TypedDict):
    output_path: str
    format: str
    clips: int
    duration: float  # seconds on the timeline


def parse_timeline_request(body: Any) -> TimelineRequest:
    """The body of an export request (of which the paths, the keep segments and the zone
    lists count), with `format` naming the kind of timeline."""
    if not isinstance(body, dict):
        raise FieldError("body", "must be a JSON object")
    kind = body.get("format")
    if not isinstance(kind, str) or kind not in WRITERS:
        raise FieldError("format", f"must be one of {', '.join(WRITERS)}, not {kind!r}")
    return TimelineRequest(kind, parse_export_request({**body, "format": ""}))


def source_of(facts: MediaFacts) -> Source:
    rate = facts.video.rate if facts.video else SOUND_ONLY_RATE
    return Source(
        path=os.path.abspath(facts.path),
        name=" ".join(Path(facts.path).name.split()),  # one line, as every format needs
        rate=rate,
        frames=max(1, round(facts.duration * rate)),
        width=facts.video.width if facts.video else 0,
        height=facts.video.height if facts.video else 0,
        has_video=facts.video is not None,
        has_audio=facts.audio is not None,
        sample_rate=facts.audio.sample_rate if facts.audio else 0,
        channels=facts.audio.channels if facts.audio else 0,
        start_time=facts.start_time,
    )


def edit_of(request: ExportRequest, facts: MediaFacts) -> Edit:
    source = source_of(facts)
    segments = clip_to_media(request.keep_segments, facts.duration)
    clips = build_clips(
        segments, request.mute_ranges, request.gain_ranges, request.speed_ranges, source.rate, source.frames
    )
    if not clips:
        raise FieldError("keep_segments", "every kept stretch is shorter than one frame; there is nothing to export")
    return Edit(source, clips, f"{Path(source.name).stem} (edited)")


def export_timeline(request: TimelineRequest) -> TimelineResult:
    paths = request.edit
    check_targets([paths.output_path], [paths.input_path])
    edit = edit_of(paths, probe_input(paths.input_path, "input_path"))
    write_text_atomic(Path(paths.output_path), WRITERS[request.format](edit))
    return TimelineResult(output_path=paths.output_path, format=request.format, clips=len(edit.clips),
                          duration=round(float(edit.frames / edit.source.rate), 6))  # fmt: skip
