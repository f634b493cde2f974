"""The built-in provider: filler words and clip suggestions found on this machine, with no
language model, server or account.

Fillers are read off the words and their punctuation (the recogniser writes "like," and
"you know," where they are padding). Clips are whole sentences, ranked by how much they say.
Both answer in the shapes the language-model tasks use, so the editor treats them alike.
"""

from __future__ import annotations

import re
from typing import Any

from .ai_tasks import IndexedWord, custom_phrases, normalise

PROVIDER = "builtin"

# Hesitation sounds in any spelling: um, umm, uh, uhh, er, erm, ah, hmm, hm, mm, mhm, eh.
_HESITATION = re.compile(r"^(u+m+|u+h+|e+r+m*|a+h+|h+m+|m+h*m+|e+h+)$")
# Doubled words that are grammar, not a stumble: "had had", "that that".
GRAMMATICAL_DOUBLES = frozenset({"had", "that"})
# Phrases that are padding when the punctuation sets them apart: "it was, like, huge", "I mean,
# it works", "and, you know, we left". Without it they carry meaning ("I like it").
DISCOURSE_PHRASES = (("you", "know"), ("i", "mean"), ("like",))
_PAUSE_MARK = (",", "...", "…", "—", "-")

# Clip suggestions: sentences are joined into stretches of CLIP_MIN..CLIP_MAX seconds.
CLIP_MIN_SECONDS = 20.0
CLIP_MAX_SECONDS = 60.0
MAX_CLIPS = 5
_SENTENCE_END = (".", "?", "!")
# Words that say little on their own; the rest count as content.
STOP_WORDS = frozenset(
    "a an the and or but so of to in on at for with from by as is are was were be been being it its"
    " this that these those i you he she we they me him her us them my your his our their what which"
    " who whom there here then than do does did have has had not no yes just very really can could"
    " will would shall should may might must if when while about into out up down over again also"
    " um uh er ah hmm like know mean okay oh well".split()
)


def detect_fillers(words: list[IndexedWord], custom_text: str | None = None) -> list[dict[str, Any]]:
    """Filler words as {"index", "word", "reason"} in transcript order."""
    plain = [normalise(w.word) for w in words]
    found: dict[int, str] = {}

    def mark(position: int, reason: str) -> None:
        found.setdefault(words[position].index, reason)

    for position, text in enumerate(plain):
        if _HESITATION.match(text):
            mark(position, "Hesitation")
        elif words[position].word.rstrip().endswith("-") and len(text) <= 4:
            mark(position, "False start (a word broken off)")
    for phrase in custom_phrases(custom_text):
        for position in _occurrences(plain, phrase):
            for offset in range(len(phrase)):
                mark(position + offset, "Custom filler word")
    for position in range(len(plain) - 1):
        for size in (2, 1):  # "I think I think" before "I I"
            here, after = plain[position : position + size], plain[position + size : position + 2 * size]
            if len(after) == size and here == after and all(here) and not _grammatical(here, words, position):
                for offset in range(size):
                    mark(position + offset, "Repeated word" if size == 1 else "Repeated phrase (a false start)")
                break
    for phrase in DISCOURSE_PHRASES:
        for position in _occurrences(plain, list(phrase)):
            if _set_apart(words, position, len(phrase)):
                said = " ".join(w.word.strip(",.…—-?!") for w in words[position : position + len(phrase)])
                for offset in range(len(phrase)):
                    mark(position + offset, f'Filler phrase ("{said}")')
    return [{"index": words[p].index, "word": words[p].word, "reason": found[words[p].index]}
            for p in range(len(words)) if words[p].index in found]  # fmt: skip


def _occurrences(plain: list[str], phrase: list[str]) -> list[int]:
    size = len(phrase)
    return [p for p in range(len(plain) - size + 1) if plain[p : p + size] == phrase]


def _grammatical(phrase: list[str], words: list[IndexedWord], position: int) -> bool:
    # A doubled word across a sentence end is two sentences, not a stumble.
    if words[position + len(phrase) - 1].word.rstrip().endswith(_SENTENCE_END):
        return True
    return len(phrase) == 1 and phrase[0] in GRAMMATICAL_DOUBLES


def _set_apart(words: list[IndexedWord], position: int, size: int) -> bool:
    """Whether punctuation marks the phrase at `position` as an aside: a pause mark before it
    (or a sentence start) and one after it, or a pause mark after it at a sentence start."""
    last = words[position + size - 1].word.rstrip()
    before = words[position - 1].word.rstrip() if position > 0 else "."
    pause_after = last.endswith(_PAUSE_MARK) or (last.endswith(_SENTENCE_END) and size > 1)
    pause_before = before.endswith(_PAUSE_MARK) or before.endswith(_SENTENCE_END)
    return pause_after and (pause_before or size > 1)


def suggest_clips(words: list[IndexedWord], target: float) -> list[dict[str, Any]]:
    """Up to MAX_CLIPS stretches of whole sentences near `target` seconds (kept within
    CLIP_MIN..CLIP_MAX), the ones with the most content words per second first, in time order."""
    longest = max(CLIP_MIN_SECONDS, min(CLIP_MAX_SECONDS, target))
    sentences = _sentences(words)
    candidates = []
    for first in range(len(sentences)):
        chosen: list[IndexedWord] = []
        for sentence in sentences[first:]:
            if chosen and sentence[-1].end - chosen[0].start > longest:
                break
            chosen += sentence
            length = chosen[-1].end - chosen[0].start
            if length >= min(CLIP_MIN_SECONDS, longest) and length >= target * 0.6:
                candidates.append((_density(chosen), list(chosen)))
                break
    picked: list[list[IndexedWord]] = []
    for _, clip in sorted(candidates, key=lambda c: -c[0]):
        if all(clip[-1].end <= p[0].start or clip[0].start >= p[-1].end for p in picked):
            picked.append(clip)
        if len(picked) == MAX_CLIPS:
            break
    return [
        {
            "title": _title(clip),
            "startTime": clip[0].start,
            "endTime": clip[-1].end,
            "reason": f"Whole sentences, {clip[-1].end - clip[0].start:.0f} s, dense in content"
            f" ({_density(clip):.1f} content words a second)",
        }
        for clip in sorted(picked, key=lambda c: c[0].start)
    ]


def _sentences(words: list[IndexedWord]) -> list[list[IndexedWord]]:
    sentences, current = [], []
    for word in words:
        current.append(word)
        if word.word.rstrip().endswith(_SENTENCE_END):
            sentences.append(current)
            current = []
    if current:
        sentences.append(current)
    return sentences


def _density(clip: list[IndexedWord]) -> float:
    content = sum(1 for w in clip if (t := normalise(w.word)) and t not in STOP_WORDS and not _HESITATION.match(t))
    return content / max(clip[-1].end - clip[0].start, 1.0)


def _title(clip: list[IndexedWord]) -> str:
    first = " ".join(w.word for w in clip[:8]).rstrip(".,;:!?")
    return first + ("…" if len(clip) > 8 else "")
