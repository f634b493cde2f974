"""The transcript records the editor reads, and how words are grouped into segments."""

from __future__ import annotations

from typing import TypedDict


class Word(TypedDict):
    word: str
    start: float
    end: float
    confidence: float


class Segment(TypedDict):
    id: int
    start: float
    end: float
    text: str
    words: list[Word]


class TranscriptionResult(TypedDict):
    words: list[Word]
    segments: list[Segment]
    language: str


# Times are kept to the millisecond: finer digits are noise from frame arithmetic.
TIME_DECIMALS = 3
# A silence at least this long between two words starts a new segment.
SEGMENT_PAUSE_SECONDS = 0.5


def make_word(text: str, start: float, end: float, confidence: float) -> Word:
    start = round(max(0.0, start), TIME_DECIMALS)
    end = round(max(start, end), TIME_DECIMALS)
    return Word(word=text, start=start, end=end, confidence=min(1.0, max(0.0, confidence)))


def split_at_pauses(words: list[Word], min_gap: float = SEGMENT_PAUSE_SECONDS) -> list[list[Word]]:
    """Group words in time order, starting a new group wherever the silence is long enough."""
    groups: list[list[Word]] = []
    for word in words:
        if groups and word["start"] - groups[-1][-1]["end"] < min_gap:
            groups[-1].append(word)
        else:
            groups.append([word])
    return groups


def build_result(groups: list[list[Word]], language: str) -> TranscriptionResult:
    """The result record from word groups, one segment per non-empty group, numbered from 0."""
    segments: list[Segment] = []
    for group in groups:
        if not group:
            continue
        segments.append(
            Segment(
                id=len(segments),
                start=group[0]["start"],
                end=group[-1]["end"],
                text=" ".join(w["word"] for w in group),
                words=list(group),
            )
        )
    words = [w for s in segments for w in s["words"]]
    return TranscriptionResult(words=words, segments=segments, language=language)
