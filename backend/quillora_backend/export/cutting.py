"""Filter chains that cut the keep segments out of the recording's picture and sound.

Each piece of the timeline is cut out by its own `trim` (`atrim`) branch on the source's own
timestamps, then padded or trimmed to exactly the frames and samples the timeline gave it.
Every branch sees every frame handed to it, and ffmpeg's scheduler looks at every filter
each time one runs, so a flat `split` into N branches costs about N squared per frame. The
branches are therefore grouped: a first `split` feeds one trimmed branch per group of about
the square root of N neighbouring pieces, and only that group's branch splits again.
(`segment`, which hands each frame to one output, stalls ffmpeg 5.1 on the outputs of the
cut stretches, which nothing pulls from.)
"""

from __future__ import annotations

import math
from collections.abc import Sequence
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


def _fan_out(source: str, spans: Sequence[tuple[float, float]], kind: str, prefix: str) -> list[str]:
    """Chains from `source` to one output [{prefix}{i}] per span (start, end) of source time,
    all still on the source's timestamps: a split by groups, then within each group."""
    trim, split, null = ("trim", "split", "null") if kind == "video" else ("atrim", "asplit", "anull")
    count = len(spans)
    if count == 1:
        return [f"[{source}]{null}[{prefix}0]"]
    groups = _groups(count)
    if len(groups) == 1:
        return [f"[{source}]{split}={count}" + "".join(f"[{prefix}{i}]" for i in range(count))]
    group_labels = [f"[{prefix}{g[0]}]" if len(g) == 1 else f"[{prefix}g{j}]" for j, g in enumerate(groups)]
    chains = [f"[{source}]{split}={len(groups)}{''.join(group_labels)}"]
    for label, group in zip(group_labels, groups):
        if len(group) > 1:
            start = min(spans[i][0] for i in group)
            end = max(spans[i][1] for i in group)
            outputs = "".join(f"[{prefix}{i}]" for i in group)
            chains.append(f"{label}{trim}=start={_t(start)}:end={_t(end)},{split}={len(group)}{outputs}")
    return chains


def picture_cut_chains(source: str, pieces: Sequence[Piece], rate: Fraction) -> list[str]:
    """Chains from the constant-rate picture `source` to one output [pv{i}] per piece."""
    half = 0.5 / float(rate)
    spans = []
    for piece in pieces:
        start = max(0.0, piece.read_from - half)
        end = piece.read_from + piece.read_length - half
        # A re-timed piece reads a frame more; its frames are put back on the grid.
        spans.append((start, end if piece.speed == 1 else end + 2 * half))
    chains = _fan_out(source, spans, "video", "vs")
    for i, (piece, (start, end)) in enumerate(zip(pieces, spans)):
        steps = [f"trim=start={_t(start)}:end={_t(end)}"]
        if piece.speed == 1:
            steps.append("setpts=PTS-STARTPTS")
        else:
            steps += [f"setpts=(PTS-STARTPTS)/{piece.speed:.6g}", f"fps=fps={rate_text(rate)}"]
        chains.append(f"[vs{i}]{','.join(steps)},{exact_frames(piece.frames)}[pv{i}]")
    return chains


def sound_cut_chains(source: str, pieces: Sequence[Piece], sample_rate: int) -> list[str]:
    """Chains from the sound `source` (timed from 0) to one output [pa{i}] per piece."""
    spans = [(piece.read_from, piece.read_from + piece.read_length) for piece in pieces]
    chains = _fan_out(source, spans, "audio", "as")
    for i, (piece, (start, end)) in enumerate(zip(pieces, spans)):
        steps = [f"atrim=start={_t(start)}:end={_t(end)}", "asetpts=PTS-STARTPTS",
                 *atempo_chain(piece.speed), exact_samples(piece.samples)]  # fmt: skip
        faded = fades(piece.samples, sample_rate, piece.fade_in, piece.fade_out)
        chains.append(f"[as{i}]{','.join(steps)}{faded}[pa{i}]")
    return chains
