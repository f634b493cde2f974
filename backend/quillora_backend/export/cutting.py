"""Filters that cut the keep segments out of the recording's picture and sound.

ffmpeg's scheduler scans every filter of a graph each time one of them runs, so a graph
whose size grows with the number of pieces costs about N squared per frame. The picture is
therefore cut without branches: one `select`, its expression a search tree over the pieces,
keeps the frames that lie in a piece (`picture_cut_filters`). The sound must be cut to the
sample, which `aselect` (whole frames only) cannot do: each piece gets its own `atrim`
branch, cutting exactly its samples, fed blocks of a second so that the branches see few
frames, and grouped: a first `asplit` feeds one trimmed branch per group of about the
square root of N neighbouring pieces, and only that group's branch splits again.
(`asegment`, which hands each frame to one output, stalls ffmpeg 5.1 on the outputs of the
cut stretches, which nothing pulls from.)
"""

from __future__ import annotations

import math
from collections.abc import Callable, Sequence
from fractions import Fraction

from .timeline import Piece

# Short fades where the sound is cut, so a cut through a waveform never clicks.
CUT_FADE_S = 0.005


def _t(seconds: float) -> str:
    return f"{seconds:.6f}".rstrip("0").rstrip(".") if seconds else "0"


def rate_text(rate: Fraction) -> str:
    return f"{rate.numerator}/{rate.denominator}"


def atempo_chain(speed: float) -> list[str]:
    """atempo takes 0.5 to 100 per instance; slower speeds are chained halvings."""
    steps = []
    while speed < 0.5:
        steps.append("atempo=0.5")
        speed /= 0.5
    if speed != 1:
        steps.append(f"atempo={speed:.6g}")
    return steps


def exact_samples(samples: int) -> str:
    """Pad or cut to exactly `samples` (atrim and atempo may be off by a few)."""
    return f"apad=whole_len={samples},atrim=end_sample={samples}"


def exact_frames(frames: int) -> str:
    """Repeat the last frame if the source runs short, then cut to exactly `frames`."""
    return f"tpad=stop_mode=clone:stop=-1,trim=end_frame={frames}"


def fades(samples: int, sample_rate: int, fade_in: bool, fade_out: bool) -> str:
    length = min(round(CUT_FADE_S * sample_rate), samples // 2)
    if length <= 0:
        return ""
    text = f",afade=t=in:ss=0:ns={length}" if fade_in else ""
    return text + (f",afade=t=out:ss={samples - length}:ns={length}" if fade_out else "")


def _groups(count: int) -> list[range]:
    """Neighbouring pieces in groups of about the square root of their number."""
    size = max(1, math.isqrt(max(count - 1, 0)) + 1)
    return [range(first, min(first + size, count)) for first in range(0, count, size)]


def _fan_out(source: str, spans: Sequence[tuple[int, int]]) -> tuple[list[str], list[int]]:
    """Chains from `source` to one branch [as{i}] per span (first, end sample): a split by
    groups, then within each group. Also returns, per span, the sample its branch starts at
    (atrim counts the samples each branch receives)."""
    count = len(spans)
    if count == 1:
        return [f"[{source}]anull[as0]"], [0]
    groups = _groups(count)
    if len(groups) == 1:
        return [f"[{source}]asplit={count}" + "".join(f"[as{i}]" for i in range(count))], [0] * count
    labels = [f"[as{g[0]}]" if len(g) == 1 else f"[asg{j}]" for j, g in enumerate(groups)]
    chains = [f"[{source}]asplit={len(groups)}{''.join(labels)}"]
    starts = [0] * count
    for label, group in zip(labels, groups):
        if len(group) > 1:
            first, end = min(spans[i][0] for i in group), max(spans[i][1] for i in group)
            outputs = "".join(f"[as{i}]" for i in group)
            chains.append(f"{label}atrim=start_sample={first}:end_sample={end},asplit={len(group)}{outputs}")
            for i in group:
                starts[i] = first
    return chains, starts


def _search_tree(windows: Sequence[tuple[float, float]], leaf: Callable[[int], str], time: str,
                 low: int = 0, high: int | None = None) -> str:  # fmt: skip
    """An ffmpeg expression that finds the window holding the time variable `time` among
    sorted, disjoint windows by halving, and gives that window's `leaf` expression. `if`
    evaluates one branch only, so a frame costs about log2(N) comparisons rather than N."""
    high = len(windows) if high is None else high
    if high - low == 1:
        return leaf(low)
    middle = (low + high) // 2
    left, right = (_search_tree(windows, leaf, time, low, middle), _search_tree(windows, leaf, time, middle, high))
    return f"if(lt({time},{_t(windows[middle][0])}),{left},{right})"


def picture_cut_filters(pieces: Sequence[Piece], rate: Fraction) -> list[str]:
    """Filters that keep the pieces' frames of a constant-rate picture (timed from 0) and lay
    them out on the output, without branching: one `select` picks every frame that lies in a
    piece, and the timestamps are rewritten. With pieces at normal speed each kept frame
    simply takes the next output slot; re-timed pieces are mapped onto their stretch of the
    output and put back on the frame grid by `fps`.

    A piece's window starts half a frame before its first grid frame, so float rounding never
    moves a frame across it and each piece gets exactly its number of frames.
    """
    half = 0.5 / float(rate)
    windows = [(max(0.0, p.read_from - half), p.read_from + p.read_length - half) for p in pieces]
    keep = _search_tree(windows, lambda i: f"gte(t,{_t(windows[i][0])})*lt(t,{_t(windows[i][1])})", "t")
    filters = [f"select='{keep}'"]
    if all(p.speed == 1 for p in pieces):
        filters.append(f"setpts=N*{rate.denominator}/({rate.numerator}*TB)")
        return filters
    frame = 1 / rate
    starts: list[float] = []
    emitted = 0
    for piece in pieces:
        starts.append(float(emitted * frame))
        emitted += piece.frames

    def mapped(i: int) -> str:
        piece = pieces[i]
        return f"({_t(starts[i])}+(T-{_t(piece.read_from)})/{piece.speed:.6g})/TB"

    filters += [f"setpts='{_search_tree(windows, mapped, 'T')}'", f"fps=fps={rate_text(rate)}"]
    return filters


def sound_cut_chains(source: str, pieces: Sequence[Piece], sample_rate: int) -> list[str]:
    """Chains from the sound `source` (sample 0 at time 0, without gaps) to one output [pa{i}]
    per piece. A piece at normal speed reads exactly its samples; a re-timed one reads its
    stretch, and is padded or trimmed to its samples after `atempo`."""
    spans = []
    for piece in pieces:
        first = round(piece.read_from * sample_rate)
        end = first + piece.samples if piece.speed == 1 else round((piece.read_from + piece.read_length) * sample_rate)
        spans.append((first, end))
    chains, starts = _fan_out(source, spans)
    for i, (piece, (first, end)) in enumerate(zip(pieces, spans)):
        offset = starts[i]
        steps = [f"atrim=start_sample={first - offset}:end_sample={end - offset}", "asetpts=PTS-STARTPTS"]
        if piece.speed != 1:
            steps += [*atempo_chain(piece.speed), exact_samples(piece.samples)]
        faded = fades(piece.samples, sample_rate, piece.fade_in, piece.fade_out)
        chains.append(f"[as{i}]{','.join(steps)}{faded}[pa{i}]")
    return chains
