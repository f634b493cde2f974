"""The stretches of the source media that an export keeps."""

from __future__ import annotations

import math
from dataclasses import dataclass
from typing import Any

from .errors import ProcessingError


@dataclass(frozen=True)
class KeepSegment:
    start: float
    end: float

    @property
    def length(self) -> float:
        return self.end - self.start


def parse_keep_segments(value: Any) -> list[KeepSegment]:
    """Read a JSON list of {"start", "end"} records, in time order and not overlapping.

    A list that is empty, unordered or overlapping is refused rather than guessed at: the
    export would otherwise repeat or drop material the user did not ask for.
    """
    if not isinstance(value, list):
        raise ProcessingError("Keep segments must be a list of {start, end} records")
    segments: list[KeepSegment] = []
    for position, item in enumerate(value):
        if not isinstance(item, dict):
            raise ProcessingError(f"Keep segment {position} is not a {{start, end}} record")
        start, end = _time(item, "start", position), _time(item, "end", position)
        if start < 0 or end <= start:
            raise ProcessingError(
                f"Keep segment {position} has an invalid span {start:g}–{end:g} s"
            )
        if segments and start < segments[-1].end:
            raise ProcessingError(
                f"Keep segment {position} starts before the previous one ends"
                " (segments must be in time order and not overlap)"
            )
        segments.append(KeepSegment(start, end))
    if not segments:
        raise ProcessingError("There is nothing to export: no keep segments were given")
    return segments


def _time(item: dict[str, Any], key: str, position: int) -> float:
    value = item.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise ProcessingError(f"Keep segment {position} needs a number for {key}")
    if not math.isfinite(value):
        raise ProcessingError(f"Keep segment {position} has a {key} that is not finite")
    return float(value)


def clip_to_duration(segments: list[KeepSegment], duration: float) -> list[KeepSegment]:
    """Drop what lies past the end of the media; refuse when nothing is left."""
    if duration <= 0:
        return segments
    clipped = [
        KeepSegment(s.start, min(s.end, duration)) for s in segments if s.start < duration
    ]
    if not clipped:
        raise ProcessingError(
            f"There is nothing to export: every keep segment starts after the end of the"
            f" media ({duration:g} s)"
        )
    return clipped
