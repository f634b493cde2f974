"""The output's timeline: which stretch of the source each part of the output comes from.

The keep segments are split where the speed changes into pieces of constant speed. Every
piece gets a whole number of output frames and of audio samples, counted on running totals
(a piece ends where the total so far, rounded to the frame grid, ends), so rounding never
accumulates: after any number of cuts the picture and the sound have the same length to a
sample, and that length is the sum of the kept stretches (after speed changes) to within
half a frame.
"""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass, replace
from fractions import Fraction

from .request import Span, SpeedSpan


@dataclass(frozen=True)
class Piece:
    segment: int  # index of the keep segment the piece belongs to
    span: Span  # the stretch of the source it stands for, as requested
    read_from: float  # where reading starts in the source (on the frame grid when there is video)
    read_length: float  # how much source it reads, in seconds
    speed: float
    out_start: float
    frames: int  # output frames; 0 for a sound-only export
    samples: int  # output samples
    fade_in: bool  # first piece of its keep segment: the sound fades in over a cut
    fade_out: bool

    @property
    def out_end(self) -> float:
        return self.out_start + self.read_length / self.speed

    def to_output(self, t: float) -> float:
        """A source time inside the piece as a time on the output."""
        mapped = self.out_start + (t - self.read_from) / self.speed
        return min(max(mapped, self.out_start), self.out_end)


class Clock:
    """Running totals of output time, frames and samples; hands out whole counts per part."""

    def __init__(self, rate: Fraction | None, sample_rate: int) -> None:
        self.rate = rate
        self.sample_rate = sample_rate
        self.ideal = Fraction(0)  # exact output time asked for so far
        self.frames = 0
        self.samples = 0

    @property
    def time(self) -> float:
        """Where the next part starts on the output."""
        return self.samples / self.sample_rate

    def advance(self, seconds: float) -> tuple[int, int]:
        """Frames and samples of the next part, `seconds` long as asked."""
        self.ideal += Fraction(seconds)
        if self.rate is None:
            samples = round(self.ideal * self.sample_rate) - self.samples
            self.samples += samples
            return 0, samples
        total_frames = round(self.ideal * self.rate)
        frames = total_frames - self.frames
        total_samples = round(Fraction(total_frames) / self.rate * self.sample_rate)
        samples = total_samples - self.samples
        self.frames, self.samples = total_frames, total_samples
        return frames, samples


@dataclass(frozen=True)
class Timeline:
    pieces: tuple[Piece, ...]
    frames: int
    samples: int
    sample_rate: int

    @property
    def duration(self) -> float:
        return self.samples / self.sample_rate

    def word_on_output(self, start: float, end: float) -> tuple[int, float, float] | None:
        """Where a word of the source is heard on the output: (keep segment, start, end).

        A word cut off entirely is not heard (None). A word that straddles a cut belongs to
        the keep segment holding most of it and is clipped to that segment, so captions built
        from it never span a cut.
        """
        overlaps: dict[int, list[tuple[Piece, float, float]]] = {}
        for piece in self.pieces:
            low, high = max(start, piece.span.start), min(end, piece.span.end)
            if high > low or (start == end and piece.span.start <= start < piece.span.end):
                overlaps.setdefault(piece.segment, []).append((piece, low, high))
        if not overlaps:
            return None
        segment, parts = max(overlaps.items(), key=lambda item: sum(h - lo for _, lo, h in item[1]))
        first, low, _ = parts[0]
        last, _, high = parts[-1]
        return segment, first.to_output(low), last.to_output(high)


def speed_at(t: float, speeds: Sequence[SpeedSpan]) -> float:
    """The speed at a source time. Where zones overlap the first one listed that holds the
    time decides, as in playback, so the export is what the user previewed."""
    for zone in speeds:
        if zone.start <= t < zone.end:
            return zone.speed
    return 1.0


def split_by_speed(segment: Span, speeds: Sequence[SpeedSpan]) -> list[tuple[Span, float]]:
    """The segment in stretches of constant speed, in time order."""
    bounds = {segment.start, segment.end}
    for zone in speeds:
        bounds.update(b for b in (zone.start, zone.end) if segment.start < b < segment.end)
    edges = sorted(bounds)
    parts: list[tuple[Span, float]] = []
    for low, high in zip(edges, edges[1:]):
        speed = speed_at((low + high) / 2, speeds)
        if parts and parts[-1][1] == speed:
            parts[-1] = (Span(parts[-1][0].start, high), speed)
        else:
            parts.append((Span(low, high), speed))
    return parts


def build_timeline(
    segments: Sequence[Span],
    speeds: Sequence[SpeedSpan],
    *,
    rate: Fraction | None,
    sample_rate: int,
    clock: Clock | None = None,
) -> Timeline:
    """Lay the keep segments out on the output; `rate` is None for a sound-only export."""
    clock = clock or Clock(rate, sample_rate)
    pieces: list[Piece] = []
    read_end = 0.0
    for index, segment in enumerate(segments):
        # Reading starts on the frame nearest the cut and then runs on without a gap, so a
        # change of speed inside a segment neither repeats nor skips any source. Nothing is
        # read twice: a segment that rounding would start inside the previous one starts
        # where that one ended.
        position = float(round(Fraction(segment.start) * rate) / rate) if rate else segment.start
        position = max(position, read_end)
        emitted: list[Piece] = []
        for span, speed in split_by_speed(segment, speeds):
            out_start = clock.time
            frames, samples = clock.advance((span.end - span.start) / speed)
            if samples <= 0 or (rate is not None and frames <= 0):
                continue
            length = (frames / rate if rate else samples / sample_rate) * speed
            emitted.append(Piece(index, span, position, float(length), speed, out_start, frames, samples, False, False))
            position += float(length)
            read_end = position
        if emitted:
            emitted[0] = replace(emitted[0], fade_in=True)
            emitted[-1] = replace(emitted[-1], fade_out=True)
            pieces.extend(emitted)
    return Timeline(tuple(pieces), clock.frames, clock.samples, sample_rate)

