"""Choosing the stretches of audio that are decoded one at a time."""

from __future__ import annotations

import math

from .audio import Pause

# Silence kept on each side of a stretch of speech: the recogniser expects to hear the
# speaker start and stop, and a clipped first consonant is lost.
EDGE_SECONDS = 0.2
# Stretches of speech are joined until they reach this length, so the language model sees
# whole phrases; a longer one without any pause is cut into equal parts no longer than
# MAX_CHUNK_SECONDS to bound the decoder's memory and search time.
TARGET_CHUNK_SECONDS = 8.0
MAX_CHUNK_SECONDS = 30.0


def speech_stretches(duration: float, pauses: list[Pause]) -> list[tuple[float, float]]:
    """The stretches between pauses, widened by EDGE_SECONDS into the pauses around them."""
    stretches = []
    cursor = 0.0
    for pause in sorted(pauses, key=lambda p: p.start):
        if pause.start > cursor:
            stretches.append((cursor, pause.start))
        cursor = max(cursor, pause.end)
    if cursor < duration:
        stretches.append((cursor, duration))
    widened = []
    for i, (start, end) in enumerate(stretches):
        # Widen into the pause on each side, but never past its middle.
        low = (stretches[i - 1][1] + start) / 2 if i else 0.0
        high = (end + stretches[i + 1][0]) / 2 if i + 1 < len(stretches) else duration
        widened.append((max(low, start - EDGE_SECONDS), min(high, end + EDGE_SECONDS)))
    return [(s, e) for s, e in widened if e - s > 0.05]


def plan_chunks(
    duration: float,
    pauses: list[Pause],
    target: float = TARGET_CHUNK_SECONDS,
    longest: float = MAX_CHUNK_SECONDS,
) -> list[tuple[float, float]]:
    """Decoding chunks that start and end in pauses, in time order."""
    chunks: list[tuple[float, float]] = []
    for start, end in speech_stretches(duration, pauses):
        if chunks and end - chunks[-1][0] <= target:
            chunks[-1] = (chunks[-1][0], end)
        else:
            chunks.append((start, end))
    planned = []
    for start, end in chunks:
        parts = max(1, math.ceil((end - start) / longest))
        step = (end - start) / parts
        planned += [(start + k * step, start + (k + 1) * step) for k in range(parts)]
    return planned
