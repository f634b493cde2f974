"""Where the render reads the recording's picture: straight through, or only near what it keeps.

Decoding the picture is a large part of a render, and a recording of which a few minutes are
kept is mostly cut. So the picture is read in runs: pieces closer together than the seek gap
share a run, and between runs ffmpeg's concat demuxer seeks instead of decoding. A run opens
the file again and decodes from the key frame before it: measured on a 1-hour 640x360 30 fps
file, about what decoding 5 s of that picture costs. Decoding costs about in proportion to
the pixels per second, so larger pictures seek across shorter gaps (`seek_gap`).

Runs start and end on the frame grid, `RUN_MARGIN_S` outside their pieces, and are laid end to
end on the "read timeline" that the render's picture graph sees (`run_source`).
"""

from __future__ import annotations

import math
from collections.abc import Sequence
from dataclasses import dataclass, replace
from fractions import Fraction

from .timeline import Piece

SEEK_GAP_AT_360P_S = 5.0
SEEK_GAP_RANGE_S = (1.0, 10.0)
PIXELS_PER_SECOND_360P = 640 * 360 * 30
RUN_MARGIN_S = 0.25
# The recording as the work folder names it (a link), so no user path is written into a list
# or a graph.
RECORDING_LINK = "recording"
RUN_LIST = "recording.ffconcat"


@dataclass(frozen=True)
class Run:
    source_start: float  # in the recording
    source_end: float
    start: float  # on the read timeline

    def to_read_time(self, t: float) -> float:
        return self.start + (t - self.source_start)


def _on_grid(t: float, rate: Fraction, up: bool) -> float:
    frames = t * rate
    return float((math.ceil(frames) if up else math.floor(frames)) / rate)


def seek_gap(width: int, height: int, rate: Fraction) -> float:
    """The shortest cut stretch worth seeking across rather than decoding."""
    gap = SEEK_GAP_AT_360P_S * PIXELS_PER_SECOND_360P / max(1.0, width * height * float(rate))
    return min(SEEK_GAP_RANGE_S[1], max(SEEK_GAP_RANGE_S[0], gap))


def plan_runs(pieces: Sequence[Piece], rate: Fraction, gap: float) -> tuple[Run, ...]:
    """The runs that read the pieces (in time order) with cut stretches of at least `gap`
    seconds between them; none when one run would read them all, and the recording is better
    read straight through."""
    groups: list[list[Piece]] = []
    for piece in pieces:
        if groups and piece.read_from - (groups[-1][-1].read_from + groups[-1][-1].read_length) < gap:
            groups[-1].append(piece)
        else:
            groups.append([piece])
    if len(groups) == 1:
        return ()
    runs: list[Run] = []
    position = 0  # microseconds, as the demuxer counts: the list is written to the microsecond
    for group in groups:
        first, last = group[0], group[-1]
        start = round(max(0.0, _on_grid(first.read_from - RUN_MARGIN_S, rate, up=False)) * 1e6)
        end = round(_on_grid(last.read_from + last.read_length + RUN_MARGIN_S, rate, up=True) * 1e6)
        runs.append(Run(start / 1e6, end / 1e6, position / 1e6))
        position += end - start
    return tuple(runs)


def pieces_on_read_timeline(pieces: Sequence[Piece], runs: Sequence[Run]) -> list[Piece]:
    """The pieces with their reading moved onto the read timeline."""
    moved = []
    for piece in pieces:
        run = next(r for r in reversed(runs) if r.source_start <= piece.read_from)
        moved.append(replace(piece, read_from=run.to_read_time(piece.read_from)))
    return moved


def run_list(runs: Sequence[Run], start_time: float = 0.0) -> str:
    """The concat demuxer's list of the runs, all reading the linked recording. The demuxer
    reads the file's own timestamps, which start at `start_time`."""
    lines = ["ffconcat version 1.0"]
    for run in runs:
        lines += [f"file {RECORDING_LINK}", f"inpoint {run.source_start + start_time:.6f}",
                  f"outpoint {run.source_end + start_time:.6f}"]  # fmt: skip
    return "\n".join(lines) + "\n"


def run_source(video_index: int) -> str:
    """A source filter that reads the runs' picture. The concat demuxer's timestamps are taken
    as they come (ffmpeg's inputs would move them by the key frames decoded before the first
    run), and the frames decoded before each run's start are dropped.

    `movie` ends its stream at the last frame's own timestamp, not a frame later as ffmpeg's
    inputs do, so the frame-rate conversion after it would drop the recording's last frame
    when a run reaches the end of the file; one cloned frame past the end keeps it."""
    return (f"movie={RUN_LIST}:f=concat:format_opts=segment_time_metadata=1:si={video_index},"
            "select=concatdec_select,tpad=stop=1:stop_mode=clone")  # fmt: skip
