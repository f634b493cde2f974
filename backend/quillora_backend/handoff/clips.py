"""The edit as a list of clips on a timeline, in whole frames of the source's rate.

The clips describe exactly what the renderer keeps: the keep segments laid out by the same
timeline (`export/timeline.py`: pieces of constant speed, where overlapping speed zones the
first listed holds, frame counts from running totals), then split where a mute or gain zone
begins or ends, so that every clip has one speed and one level.
"""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass
from fractions import Fraction
from math import floor

from ..export.request import GainSpan, Span, SpeedSpan
from ..export.timeline import build_timeline

# A timeline needs a frame rate even for a recording without picture.
SOUND_ONLY_RATE = Fraction(30)
# How a mute is written where a level is asked for: the usual floor of editors' faders.
MUTED_DB = -96.0


@dataclass(frozen=True)
class Source:
    path: str
    name: str  # the file's name, as editors show it
    rate: Fraction
    frames: int  # the source's length in frames
    width: int  # 0 without picture
    height: int
    has_video: bool
    has_audio: bool
    sample_rate: int
    channels: int
    start_time: float = 0.0  # the file's first timestamp, in seconds (an MP3's encoder delay)


@dataclass(frozen=True)
class Clip:
    source_in: int  # first source frame
    source_out: int  # source frame after the last one read
    record_in: int  # first frame on the timeline
    record_out: int  # timeline frame after the last one
    speed: float
    gain_db: float  # the level change, MUTED_DB when muted
    muted: bool

    @property
    def record_frames(self) -> int:
        return self.record_out - self.record_in

    @property
    def source_frames(self) -> int:
        return self.source_out - self.source_in


@dataclass(frozen=True)
class Edit:
    source: Source
    clips: tuple[Clip, ...]
    title: str

    @property
    def frames(self) -> int:
        return self.clips[-1].record_out if self.clips else 0


def _level(start: float, end: float, mutes: Sequence[Span], gains: Sequence[GainSpan]) -> tuple[bool, float]:
    """Muted, and the gain in dB (overlapping gain zones add up, as in the render), of a
    stretch that no zone edge crosses."""
    middle = (start + end) / 2
    muted = any(z.start <= middle < z.end for z in mutes)
    gain = float(sum(z.gain_db for z in gains if z.start <= middle < z.end))
    return muted, (MUTED_DB if muted else gain)


def build_clips(
    segments: Sequence[Span],
    mutes: Sequence[Span],
    gains: Sequence[GainSpan],
    speeds: Sequence[SpeedSpan],
    rate: Fraction,
    source_frames: int | None = None,
) -> tuple[Clip, ...]:
    """The clips of the edit; none reads past `source_frames`, the recording's length, when
    given. (A piece at another speed reads its frame count times the speed, which rounding can
    take one frame past the end of the recording; the render repeats the last frame there, and
    an editor's clip simply ends with the file.)"""
    timeline = build_timeline(segments, speeds, rate=rate, sample_rate=48000)
    edges = sorted({t for z in (*mutes, *gains) for t in (z.start, z.end)})
    clips: list[Clip] = []
    record = 0
    for piece in timeline.pieces:
        first = round(piece.read_from * rate)
        read = piece.frames if piece.speed == 1 else round(piece.frames * Fraction(piece.speed))
        end = first + read if source_frames is None else min(first + read, source_frames)
        # Zone edges inside the piece, on the source's frame grid.
        cuts = [first] + sorted({round(t * rate) for t in edges if first < round(t * rate) < end})
        cuts.append(end)
        emitted = 0
        for low, high in zip(cuts, cuts[1:]):
            # Timeline frames by running totals within the piece, so the piece keeps its count.
            done = round(Fraction(high - first, 1) / Fraction(piece.speed)) if high < cuts[-1] else piece.frames
            frames = done - emitted
            if frames <= 0:
                continue
            muted, gain = _level(float(low / rate), float(high / rate), mutes, gains)
            clips.append(Clip(low, high, record + emitted, record + done, piece.speed, gain, muted))
            emitted = done
        record += piece.frames
    return tuple(_joined(clips))


def retimed_start(source: Source, clip: Clip) -> int:
    """The clip's first frame on the recording's time axis at the clip's speed (frame n shows
    source frame n * speed), so placed that the clip ends inside the recording."""
    if clip.speed == 1:
        return clip.source_in
    # The frames that still show a source frame: n * speed <= frames - 1.
    available = floor((source.frames - 1) / Fraction(clip.speed)) + 1
    return max(0, min(round(clip.source_in / Fraction(clip.speed)), available - clip.record_frames))


def _joined(clips: Sequence[Clip]) -> list[Clip]:
    """Neighbouring clips that read on without a gap at the same speed and level are one."""
    joined: list[Clip] = []
    for clip in clips:
        last = joined[-1] if joined else None
        if (last is not None and last.source_out == clip.source_in and last.record_out == clip.record_in
                and (last.speed, last.gain_db, last.muted) == (clip.speed, clip.gain_db, clip.muted)):  # fmt: skip
            joined[-1] = Clip(last.source_in, clip.source_out, last.record_in, clip.record_out, clip.speed,
                              clip.gain_db, clip.muted)  # fmt: skip
        else:
            joined.append(clip)
    return joined
