"""Caption cues of an export, timed on the output: when each word is heard after the cuts."""

from __future__ import annotations

from collections.abc import Iterable, Sequence

from ..captions import DEFAULT_WORDS_PER_LINE, CaptionWord, Cue
from .timeline import Timeline


def output_cues(
    words: Sequence[CaptionWord],
    deleted: Iterable[int],
    timeline: Timeline,
    words_per_cue: int = DEFAULT_WORDS_PER_LINE,
) -> list[Cue]:
    """Group the kept words that are heard into cues of up to `words_per_cue` words.

    A cue never runs across a cut: a new cue starts where the next word lies in another keep
    segment. Words that are not deleted but still lie wholly in a cut stretch are not heard,
    so they are left out as well.
    """
    removed = set(deleted)
    groups: list[list[tuple[str, float, float]]] = []
    current_segment: int | None = None
    for index, word in enumerate(words):
        text = " ".join(word.word.split())
        if index in removed or not text:
            continue
        placed = timeline.word_on_output(word.start, word.end)
        if placed is None:
            continue
        segment, start, end = placed
        if not groups or segment != current_segment or len(groups[-1]) >= words_per_cue:
            groups.append([])
            current_segment = segment
        groups[-1].append((text, start, end))
    return [
        Cue(group[0][1], max(group[-1][2], group[0][1]), " ".join(text for text, _, _ in group))
        for group in groups
    ]
