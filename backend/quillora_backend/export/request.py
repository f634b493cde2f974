"""Reading and checking an export request body into an `ExportRequest`.

Checks here need no file system, so every refusal is tested as data; the files themselves
are checked when the export starts (`preflight.py`). A refusal names the field it is about.
"""

from __future__ import annotations

import math
import os
import re
from collections.abc import Sequence
from dataclasses import dataclass, field
from typing import Any

from ..captions import CaptionWord
from ..errors import FieldError
from .formats import format_name, resolution_name

MODES = ("fast", "reencode")
CAPTIONS = ("none", "burn-in", "sidecar")
CAPTION_FILE_FORMATS = ("srt", "vtt")  # of a sidecar file; also its extension
REPLACEMENTS = ("blur", "color", "image")
# Bounds of the numbers a request may carry. Speeds beyond these are not edits a person
# makes; loudness targets run from the meter's floor (-70 LUFS) to -5, louder than any service asks.
SPEED_RANGE = (0.1, 10.0)
GAIN_LIMIT_DB = 100.0
ZOOM_RANGE = (1.0, 10.0)
LOUDNESS_RANGE = (-70.0, -5.0)
DUCKING_LIMIT_DB = 60.0
# Defaults of a background-music record, as the music panel sets them on load.
MUSIC_DEFAULTS = {"volumeDb": -10.0, "duckingEnabled": True, "duckingDb": 6.0,
                  "duckingAttackMs": 10.0, "duckingReleaseMs": 200.0}  # fmt: skip


@dataclass(frozen=True)
class Span:
    start: float
    end: float


@dataclass(frozen=True)
class GainSpan(Span):
    gain_db: float


@dataclass(frozen=True)
class SpeedSpan(Span):
    speed: float


@dataclass(frozen=True)
class Zoom:
    factor: float
    pan_x: float
    pan_y: float


@dataclass(frozen=True)
class Music:
    path: str
    volume_db: float
    ducking: bool
    ducking_db: float
    attack_ms: float
    release_ms: float


@dataclass(frozen=True)
class BackgroundRemoval:
    replacement: str
    value: str


@dataclass(frozen=True)
class ExportRequest:
    input_path: str
    output_path: str
    keep_segments: tuple[Span, ...]
    mute_ranges: tuple[Span, ...] = ()
    gain_ranges: tuple[GainSpan, ...] = ()
    speed_ranges: tuple[SpeedSpan, ...] = ()
    global_gain_db: float = 0.0
    mode: str = "reencode"
    resolution: str | None = None  # None keeps the source's frame size; a fast export always does
    format: str = "mp4"
    enhance_audio: bool = False
    normalize_loudness: bool = False
    normalize_target_lufs: float = -14.0
    captions: str = "none"
    captions_format: str = "srt"  # of the sidecar: "srt" or "vtt"
    words: tuple[CaptionWord, ...] = ()
    deleted_indices: frozenset[int] = field(default_factory=frozenset)
    zoom: Zoom | None = None
    additional_clips: tuple[str, ...] = ()
    background_music: Music | None = None
    background_removal: BackgroundRemoval | None = None
    # A caption file (SRT, ASS, VTT) timed on the source, burnt into the picture before the
    # cut. Set by the host's subtitle export command; `POST /export` has no such field.
    subtitle_file: str | None = None

    @property
    def has_audio_effects(self) -> bool:
        return bool(
            self.mute_ranges
            or self.gain_ranges
            or self.global_gain_db
            or self.enhance_audio
            or self.normalize_loudness
            or self.background_music
        )

    @property
    def has_effects(self) -> bool:
        """Anything that changes the picture or the sound beyond choosing what to keep."""
        return bool(
            self.has_audio_effects
            or any(zone.speed != 1 for zone in self.speed_ranges)
            or self.zoom
            or self.additional_clips
            or self.background_removal
            or self.captions == "burn-in"
            or self.subtitle_file
        )

    def sidecar_path(self) -> str:
        """The captions written beside the output: the output's name with the extension of the
        captions' format (.srt or .vtt), or the first free "name (2).srt", "name (3).srt", … when a
        file already has that name. The save dialog asked the user about the output only, so no
        other file of theirs is replaced."""
        root, _ = os.path.splitext(self.output_path)
        return free_name(f"{root}.{self.captions_format}")


def free_name(path: str) -> str:
    """`path` when nothing is there, else the first of "name (2).ext", "name (3).ext", … that is free."""
    root, extension = os.path.splitext(path)
    candidate, number = path, 1
    while os.path.lexists(candidate):
        number += 1
        candidate = f"{root} ({number}){extension}"
    return candidate


# Primitive readers -------------------------------------------------------------------------------


def _number(value: Any, name: str, *, low: float | None = None, high: float | None = None) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise FieldError(name, "must be a number")
    if low is not None and value < low:
        raise FieldError(name, f"must be at least {low:g}, not {value:g}")
    if high is not None and value > high:
        raise FieldError(name, f"must be at most {high:g}, not {value:g}")
    return float(value)


def _boolean(value: Any, name: str) -> bool:
    if not isinstance(value, bool):
        raise FieldError(name, "must be true or false")
    return value


def _choice(value: Any, name: str, choices: tuple[str, ...]) -> str:
    if value not in choices:
        raise FieldError(name, f"must be one of {', '.join(choices)}, not {value!r}")
    return value


def _path(value: Any, name: str) -> str:
    if not isinstance(value, str) or not value:
        raise FieldError(name, "must be a file path")
    if "\0" in value:
        raise FieldError(name, "must not contain a NUL character")
    if not os.path.isabs(value):
        raise FieldError(name, f"must be an absolute path, not {value!r}")
    return os.path.normpath(value)


def _record(value: Any, name: str) -> dict[str, Any]:
    if not isinstance(value, dict):
        raise FieldError(name, "must be a JSON object")
    return value


def _list(body: dict[str, Any], name: str) -> list[Any]:
    value = body.get(name)
    if value is None:
        return []
    if not isinstance(value, list):
        raise FieldError(name, "must be a list")
    return value


def _span(item: Any, name: str) -> Span | None:
    """A {start, end} record; None for a span of no length, which changes nothing."""
    record = _record(item, name)
    start = _number(record.get("start"), f"{name}.start", low=0)
    end = _number(record.get("end"), f"{name}.end")
    if end < start:
        raise FieldError(name, f"ends ({end:g} s) before it starts ({start:g} s)")
    return None if end == start else Span(start, end)


# Fields ------------------------------------------------------------------------------------------


def _keep_segments(body: dict[str, Any]) -> tuple[Span, ...]:
    """The keep segments in time order, overlapping or touching ones merged.

    A keep list says which stretches of the source to keep; the source always plays in its
    own order. Word times from speech engines may overlap, and then so do the segments built
    from them: their union is what the user kept, so it is exported rather than refused.
    """
    if "keep_segments" not in body:
        raise FieldError("keep_segments", "is required")
    items = body["keep_segments"]
    if not isinstance(items, list):
        raise FieldError("keep_segments", "must be a list of {start, end} records")
    spans = [span for i, item in enumerate(items) if (span := _span(item, f"keep_segments[{i}]")) is not None]
    if not spans:
        raise FieldError("keep_segments", "there is nothing to export: no part of the recording is kept")
    return merge_spans(spans)


def merge_spans(spans: Sequence[Span]) -> tuple[Span, ...]:
    """The union of the spans, in time order, as spans that neither overlap nor touch."""
    merged: list[Span] = []
    for span in sorted(spans, key=lambda s: (s.start, s.end)):
        if merged and span.start <= merged[-1].end:
            merged[-1] = Span(merged[-1].start, max(merged[-1].end, span.end))
        else:
            merged.append(span)
    return tuple(merged)


def _spans(body: dict[str, Any], name: str) -> tuple[Span, ...]:
    spans = (_span(item, f"{name}[{i}]") for i, item in enumerate(_list(body, name)))
    return tuple(s for s in spans if s is not None)


def _gain_spans(body: dict[str, Any]) -> tuple[GainSpan, ...]:
    found = []
    for i, item in enumerate(_list(body, "gain_ranges")):
        name = f"gain_ranges[{i}]"
        span = _span(item, name)
        gain = _number(item.get("gain_db"), f"{name}.gain_db", low=-GAIN_LIMIT_DB, high=GAIN_LIMIT_DB)
        if span is not None:
            found.append(GainSpan(span.start, span.end, gain))
    return tuple(found)


def _speed_spans(body: dict[str, Any]) -> tuple[SpeedSpan, ...]:
    found = []
    for i, item in enumerate(_list(body, "speed_ranges")):
        name = f"speed_ranges[{i}]"
        span = _span(item, name)
        speed = _number(item.get("speed"), f"{name}.speed", low=SPEED_RANGE[0], high=SPEED_RANGE[1])
        # A zone at normal speed is kept: where zones overlap the first one listed holds,
        # so it may still decide the speed of a stretch.
        if span is not None:
            found.append(SpeedSpan(span.start, span.end, speed))
    return tuple(found)


def _words(body: dict[str, Any]) -> tuple[CaptionWord, ...]:
    words = []
    for i, item in enumerate(_list(body, "words")):
        name = f"words[{i}]"
        record = _record(item, name)
        text = record.get("word")
        if not isinstance(text, str):
            raise FieldError(f"{name}.word", "must be text")
        start = _number(record.get("start"), f"{name}.start", low=0)
        end = _number(record.get("end"), f"{name}.end")
        words.append(CaptionWord(text, start, max(start, end)))
    return tuple(words)


def _deleted_indices(body: dict[str, Any]) -> frozenset[int]:
    items = _list(body, "deleted_indices")
    if not all(isinstance(i, int) and not isinstance(i, bool) for i in items):
        raise FieldError("deleted_indices", "must be a list of whole numbers")
    return frozenset(items)


def _zoom(body: dict[str, Any]) -> Zoom | None:
    if body.get("zoom") is None:
        return None
    record = _record(body["zoom"], "zoom")
    if not _boolean(record.get("enabled", True), "zoom.enabled"):
        return None
    factor = _number(record.get("zoomFactor"), "zoom.zoomFactor", low=ZOOM_RANGE[0], high=ZOOM_RANGE[1])
    pan_x = _number(record.get("panX", 0), "zoom.panX", low=-1, high=1)
    pan_y = _number(record.get("panY", 0), "zoom.panY", low=-1, high=1)
    # A factor of 1 crops nothing, wherever the pan point is.
    return Zoom(factor, pan_x, pan_y) if factor > 1 else None


def _music(body: dict[str, Any]) -> Music | None:
    if body.get("background_music") is None:
        return None
    record = {**MUSIC_DEFAULTS, **_record(body["background_music"], "background_music")}
    return Music(
        path=_path(record.get("path"), "background_music.path"),
        volume_db=_number(record["volumeDb"], "background_music.volumeDb", low=-GAIN_LIMIT_DB, high=GAIN_LIMIT_DB),
        ducking=_boolean(record["duckingEnabled"], "background_music.duckingEnabled"),
        ducking_db=_number(record["duckingDb"], "background_music.duckingDb", low=0, high=DUCKING_LIMIT_DB),
        attack_ms=_number(record["duckingAttackMs"], "background_music.duckingAttackMs", low=1, high=10_000),
        release_ms=_number(record["duckingReleaseMs"], "background_music.duckingReleaseMs", low=1, high=10_000),
    )


def _background(body: dict[str, Any]) -> BackgroundRemoval | None:
    if not _boolean(body.get("remove_background", False), "remove_background"):
        return None
    kind = body.get("background_replacement") or "blur"
    _choice(kind, "background_replacement", REPLACEMENTS)
    value = body.get("background_replacement_value") or ""
    if not isinstance(value, str):
        raise FieldError("background_replacement_value", "must be text")
    if kind == "color" and value and not re.fullmatch(r"#?[0-9a-fA-F]{6}", value.strip()):
        raise FieldError("background_replacement_value", f"{value!r} is not a colour such as #00FF00")
    if kind == "image":
        value = _path(value, "background_replacement_value")
    return BackgroundRemoval(kind, value)


def _format(body: dict[str, Any], output_path: str) -> str:
    value = body.get("format", "")
    if not isinstance(value, str):
        raise FieldError("format", "must be text")
    try:
        return format_name(value, output_path)
    except ValueError as exc:
        raise FieldError("format", str(exc)) from None


def _resolution(body: dict[str, Any]) -> str | None:
    value = body.get("resolution")
    if value is None:
        return None
    if not isinstance(value, str):
        raise FieldError("resolution", "must be text")
    try:
        return resolution_name(value)
    except ValueError as exc:
        raise FieldError("resolution", str(exc)) from None


def parse_export_request(body: Any) -> ExportRequest:
    """Check a request body and read it; raise `FieldError` naming the first bad field.

    Only `input_path`, `output_path` and `keep_segments` are required: a single-clip export
    sends nothing else, so every other field falls back to "no effect".
    """
    if not isinstance(body, dict):
        raise FieldError("body", "must be a JSON object")
    input_path = _path(body.get("input_path"), "input_path")
    output_path = _path(body.get("output_path"), "output_path")
    if output_path == input_path:
        raise FieldError("output_path", "is the input file; the input is never overwritten")
    captions = _choice(body.get("captions", "none"), "captions", CAPTIONS)
    request = ExportRequest(
        input_path=input_path,
        output_path=output_path,
        keep_segments=_keep_segments(body),
        mute_ranges=_spans(body, "mute_ranges"),
        gain_ranges=_gain_spans(body),
        speed_ranges=_speed_spans(body),
        global_gain_db=_number(body.get("global_gain_db", 0), "global_gain_db", low=-GAIN_LIMIT_DB, high=GAIN_LIMIT_DB),
        mode=_choice(body.get("mode", "reencode"), "mode", MODES),
        resolution=_resolution(body),
        format=_format(body, output_path),
        enhance_audio=_boolean(body.get("enhanceAudio", False), "enhanceAudio"),
        normalize_loudness=_boolean(body.get("normalize_loudness", False), "normalize_loudness"),
        normalize_target_lufs=_number(
            body.get("normalize_target_lufs", -14), "normalize_target_lufs", low=LOUDNESS_RANGE[0],
            high=LOUDNESS_RANGE[1],
        ),
        captions=captions,
        captions_format=_choice(body.get("captions_format", "srt"), "captions_format", CAPTION_FILE_FORMATS),
        words=_words(body) if captions != "none" else (),
        deleted_indices=_deleted_indices(body) if captions != "none" else frozenset(),
        zoom=_zoom(body),
        additional_clips=tuple(
            _path(p, f"additional_clips[{i}]") for i, p in enumerate(_list(body, "additional_clips"))
        ),
        background_music=_music(body),
        background_removal=_background(body),
    )
    _check_no_clash(request)
    return request


def _check_no_clash(request: ExportRequest) -> None:
    """The output (and the sidecar captions) must not land on any file the export reads."""
    inputs = {request.input_path: "input_path"}
    inputs.update({p: "additional_clips" for p in request.additional_clips})
    if request.background_music:
        inputs[request.background_music.path] = "background_music.path"
    if request.output_path in inputs:
        raise FieldError("output_path", f"is the same file as {inputs[request.output_path]}; choose another name")
    sidecar = request.sidecar_path()
    if request.captions == "sidecar" and sidecar in inputs:
        raise FieldError("output_path", f"its captions file {sidecar} would overwrite {inputs[sidecar]}")
    if request.captions == "sidecar" and sidecar == request.output_path:
        raise FieldError(
            "output_path", f"an .{request.captions_format} output leaves no name for the sidecar captions; choose another"
        )
