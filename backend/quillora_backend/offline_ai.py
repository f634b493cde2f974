"""The built-in provider: filler words and clip suggestions found on this machine, with no
server or account.

Fillers are read off the words and their punctuation (the recogniser writes "like," and
"you know," where they are padding), with no language model. Clips are whole sentences: the
densest in content, where the speaker is most animated when the sound is at hand, are the
candidates; the built-in language model (local_lm.py) says what kind of passage each is (a
story, a fact, a point, or housekeeping and filler), which is weighed with that heuristic, and
titles the best; without the model the heuristic alone ranks them.
Both answer in the shapes the language-model tasks use, so the editor treats them alike.
"""

from __future__ import annotations

import math
import re
import wave
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path
from typing import TYPE_CHECKING, Any

import numpy as np

from .ai_tasks import IndexedWord, custom_phrases, normalise

if TYPE_CHECKING:
    from .local_lm import ChatTurn, LocalModel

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
# How many of the best-ranked candidates the language model reads, whatever the transcript's
# length: on 2 cores SmolLM2-1.7B rates twelve and titles five in about 14 s (bench/ai).
SHORTLIST = 12
# A candidate's text is cut to this many words for the model (60 s of fast speech).
MODEL_WORDS = 200
# What the model is asked a candidate is. Small models judge "engaging" no better than chance,
# but tell a story or a point from housekeeping more often than not (bench/ai: on 20 labelled
# excerpts SmolLM2-1.7B alone ranks good above poor 0.67 of the time, the density 0.78, the two
# with equal say 0.79).
PASSAGE_KINDS = (
    ("A", "a story or anecdote"),
    ("B", "a surprising fact"),
    ("C", "an opinion or advice"),
    ("D", "housekeeping, logistics or greetings"),
    ("E", "filler or small talk"),
)
CLIP_KINDS = PASSAGE_KINDS[:3]  # the kinds worth a clip
MODEL_WEIGHT = 0.5
TITLE_TOKENS = 24
TITLE_LENGTH = 80
HEURISTIC = "heuristic"
# How far the speaker's energy may raise or lower a candidate's rank (a factor on the density).
ENERGY_RANGE = (0.7, 1.3)
_SENTENCE_END = (".", "?", "!")
# Without punctuation, a silence this long between words ends a sentence: longer than the
# gaps between words of one phrase, shorter than the breath between sentences.
SENTENCE_PAUSE_SECONDS = 0.6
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
        elif words[position].word.rstrip().endswith("-") and 0 < len(text) <= 4:
            mark(position, "False start (a word broken off)")
    for phrase in custom_phrases(custom_text):
        for position in _occurrences(plain, phrase):
            for offset in range(len(phrase)):
                mark(position + offset, "Custom filler word")
    # Repeats are compared over the spoken words only: recognisers write a lone "-" between a
    # stumble and its restart ("They - they said").
    spoken = [p for p, text in enumerate(plain) if text]
    said = [plain[p] for p in spoken]
    for at in range(len(said) - 1):
        for size in (2, 1):  # "I think I think" before "I I"
            here, after = said[at : at + size], said[at + size : at + 2 * size]
            if len(after) == size and here == after and not _grammatical(here, words, spoken[at + size - 1]):
                for offset in range(size):
                    mark(spoken[at + offset], "Repeated word" if size == 1 else "Repeated phrase (a false start)")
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


def _grammatical(phrase: list[str], words: list[IndexedWord], last: int) -> bool:
    """Whether a doubled phrase whose first copy ends at `last` is grammar, not a stumble."""
    # A doubled word across a sentence end is two sentences.
    if words[last].word.rstrip().endswith(_SENTENCE_END):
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


@dataclass(frozen=True)
class ClipCandidate:
    """A stretch of whole sentences, how much it says per second, and how loud the speaker is
    in it against their usual level (1.0 without the sound, or at the usual level)."""

    words: list[IndexedWord]
    density: float
    energy: float = 1.0

    @property
    def rank(self) -> float:
        """The heuristic's ranking: content words a second, raised or lowered by the energy."""
        return self.density * self.energy

    @property
    def start(self) -> float:
        return self.words[0].start

    @property
    def end(self) -> float:
        return self.words[-1].end

    @property
    def text(self) -> str:
        return " ".join(w.word for w in self.words)


def clip_candidates(words: list[IndexedWord], target: float, loudness: Loudness | None = None) -> list[ClipCandidate]:
    """From each sentence start, the shortest run of whole sentences that reaches the clip
    length for `target` seconds (kept within CLIP_MIN..CLIP_MAX), best ranked first: densest
    in content, and, with the recording's `loudness`, where the speaker is most animated."""
    longest = max(CLIP_MIN_SECONDS, min(CLIP_MAX_SECONDS, target))
    sentences = _sentences(words)
    candidates = []
    for first in range(len(sentences)):
        chosen: list[IndexedWord] = []
        for sentence in sentences[first:]:
            if sentence[-1].end - (chosen or sentence)[0].start > longest:
                break  # a sentence longer than a clip is never one
            chosen += sentence
            length = chosen[-1].end - chosen[0].start
            if length >= min(CLIP_MIN_SECONDS, longest) and length >= target * 0.6:
                candidates.append(ClipCandidate(list(chosen), _density(chosen)))
                break
    if loudness is not None and candidates:
        levels = [loudness.rms(c.start, c.end) for c in candidates]
        usual = float(np.median(levels)) or 1.0
        candidates = [ClipCandidate(c.words, c.density, _energy(level / usual)) for c, level in zip(candidates, levels)]
    return sorted(candidates, key=lambda c: -c.rank)


def _energy(ratio: float) -> float:
    """A level against the usual one, as a factor on the density: the square root, so twice
    as loud (+6 dB) counts 1.4 times, kept within ENERGY_RANGE so that a shout or a hush
    cannot outweigh what is said."""
    low, high = ENERGY_RANGE
    return min(high, max(low, ratio**0.5))


class Loudness:
    """The root-mean-square level of a recording's sound over any span, from its waveform
    rendering (16-bit mono WAV), through running sums of squares."""

    def __init__(self, samples: np.ndarray, rate: int) -> None:
        squares = np.square(samples.astype(np.float64) / 32768.0)
        self._sums = np.concatenate([[0.0], np.cumsum(squares)])
        self._rate = rate

    @classmethod
    def of_wav(cls, path: Path) -> Loudness:
        with wave.open(str(path)) as reader:
            if reader.getsampwidth() != 2 or reader.getnchannels() != 1:
                raise ValueError(f"{path} is not 16-bit mono")
            samples = np.frombuffer(reader.readframes(reader.getnframes()), dtype="<i2")
            return cls(samples, reader.getframerate())

    def rms(self, start: float, end: float) -> float:
        last = len(self._sums) - 1
        a = min(last, max(0, int(start * self._rate)))
        b = min(last, max(a, int(end * self._rate)))
        return float(np.sqrt((self._sums[b] - self._sums[a]) / (b - a))) if b > a else 0.0


def pick_apart(ranked: list[ClipCandidate], count: int) -> list[ClipCandidate]:
    """The first `count` candidates of a ranking that do not overlap one picked before."""
    picked: list[ClipCandidate] = []
    for clip in ranked:
        if all(clip.end <= p.start or clip.start >= p.end for p in picked):
            picked.append(clip)
        if len(picked) == count:
            break
    return picked


def suggest_clips(words: list[IndexedWord], target: float, loudness: Loudness | None = None) -> list[dict[str, Any]]:
    """Up to MAX_CLIPS stretches of whole sentences near `target` seconds, the best ranked
    by clip_candidates, in time order."""
    picked = pick_apart(clip_candidates(words, target, loudness), MAX_CLIPS)
    return [
        {
            "title": _title(clip.words),
            "startTime": clip.start,
            "endTime": clip.end,
            "reason": f"Whole sentences, {clip.end - clip.start:.0f} s, dense in content"
            f" ({clip.density:.1f} content words a second){_energy_text(clip)}",
        }
        for clip in sorted(picked, key=lambda c: c.start)
    ]


def _energy_text(clip: ClipCandidate) -> str:
    if clip.energy == 1.0:
        return ""
    decibels = 40 * math.log10(clip.energy)  # the energy is the square root of the level ratio
    return f", the speaker {abs(decibels):.0f} dB {'above' if decibels > 0 else 'below'} their usual level"


def _sentences(words: list[IndexedWord]) -> list[list[IndexedWord]]:
    """Runs of words ending in a full stop, question or exclamation mark; in a transcript
    without them (the built-in recogniser writes none), runs ending at a pause."""
    punctuated = any(w.word.rstrip().endswith(_SENTENCE_END) for w in words)
    sentences, current = [], []
    for position, word in enumerate(words):
        current.append(word)
        if punctuated:
            ends = word.word.rstrip().endswith(_SENTENCE_END)
        else:
            ends = position + 1 < len(words) and words[position + 1].start - word.end >= SENTENCE_PAUSE_SECONDS
        if ends:
            sentences.append(current)
            current = []
    if current:
        sentences.append(current)
    return sentences


def _density(clip: list[IndexedWord]) -> float:
    """Content words a second."""
    content = sum(1 for w in clip if (t := normalise(w.word)) and t not in STOP_WORDS and not _HESITATION.match(t))
    return content / max(clip[-1].end - clip[0].start, 1.0)


def _title(clip: list[IndexedWord]) -> str:
    first = " ".join(w.word for w in clip[:8]).rstrip(".,;:!?")
    return first + ("…" if len(clip) > 8 else "")


def clip_answer(
    words: list[IndexedWord], target: float, load: Callable[[], LocalModel], loudness: Loudness | None = None
) -> dict[str, Any]:
    """The service's answer: `clips`, and `suggestedBy`, the model's name or "heuristic" with a
    `note` saying why the model was not used. The model is loaded only when there is a
    candidate to rate."""
    from .local_lm import LocalModelUnavailable

    shortlist = pick_apart(clip_candidates(words, target, loudness), SHORTLIST)
    if not shortlist:
        return {"clips": [], "suggestedBy": HEURISTIC}
    try:
        model = load()
    except LocalModelUnavailable as exc:
        note = f"{exc}. These clips are ranked by content words a second instead."
        clips = [{**clip, "reason": f"{clip['reason']}; chosen without the language model ({exc})"}
                 for clip in suggest_clips(words, target, loudness)]  # fmt: skip
        return {"clips": clips, "suggestedBy": HEURISTIC, "note": note}
    return {"clips": rate_clips(shortlist, model), "suggestedBy": model.name}


def rate_clips(shortlist: list[ClipCandidate], model: LocalModel) -> list[dict[str, Any]]:
    """Up to MAX_CLIPS of the candidates, in time order: the model says what kind of passage
    each is, its probability of being one worth a clip (a story, a fact, a point) is weighed
    with the heuristic's rank, and it titles the ones picked."""
    kinds = passage_kinds(shortlist, model)
    worth = {id(c): clip_worth(chances) for c, chances in zip(shortlist, kinds)}
    kind = {id(c): max(range(len(chances)), key=chances.__getitem__) for c, chances in zip(shortlist, kinds)}
    score = dict(zip(map(id, shortlist), clip_scores(shortlist, [worth[id(c)] for c in shortlist])))
    picked = sorted(sorted(shortlist, key=lambda c: -score[id(c)])[:MAX_CLIPS], key=lambda c: c.start)
    titles = model.chat_many([_title_prompt(c) for c in picked], TITLE_TOKENS)
    return [
        {
            "title": _clean_title(title) or _title(clip.words),
            "startTime": clip.start,
            "endTime": clip.end,
            "reason": f"{model.name} reads it as {PASSAGE_KINDS[kind[id(clip)]][1]}"
            f" ({worth[id(clip)]:.0%} a story, a fact or a point);"
            f" whole sentences, {clip.end - clip.start:.0f} s, {clip.density:.1f} content words a second{_energy_text(clip)}",
        }
        for clip, title in zip(picked, titles)
    ]


def _excerpt(clip: ClipCandidate) -> str:
    words = clip.words[:MODEL_WORDS]
    return " ".join(w.word for w in words) + (" …" if len(clip.words) > MODEL_WORDS else "")


def clip_scores(shortlist: list[ClipCandidate], worth: list[float]) -> list[float]:
    """The model's probability that each candidate is worth a clip, weighed with the
    heuristic's rank against the best of the shortlist."""
    best = max(c.rank for c in shortlist) or 1.0
    return [MODEL_WEIGHT * w + (1 - MODEL_WEIGHT) * c.rank / best for c, w in zip(shortlist, worth)]


def passage_kinds(shortlist: list[ClipCandidate], model: LocalModel) -> list[list[float]]:
    """For each candidate, the model's probability of each of PASSAGE_KINDS."""
    return model.choice_probabilities([_kind_prompt(c) for c in shortlist], "".join(k for k, _ in PASSAGE_KINDS))


def clip_worth(kind_chances: list[float]) -> float:
    """The probability that a passage is of a kind worth a clip (a story, a fact, a point)."""
    return sum(kind_chances[: len(CLIP_KINDS)])


def _kind_prompt(clip: ClipCandidate) -> list[ChatTurn]:
    from .local_lm import ChatTurn

    choices = "\n".join(f"{letter}) {text}" for letter, text in PASSAGE_KINDS)
    return [
        ChatTurn("user", f'Passage from a recording:\n"{_excerpt(clip)}"\n\nWhat kind of passage is this?\n{choices}\n'
                 "Answer with the letter only."),
    ]  # fmt: skip


def _title_prompt(clip: ClipCandidate) -> list[ChatTurn]:
    from .local_lm import ChatTurn

    return [
        ChatTurn("user", f"Excerpt:\n{_excerpt(clip)}\n\nWrite a short, catchy title of at most eight words for a"
                 " clip of this excerpt. Answer with the title only."),
    ]  # fmt: skip


def _clean_title(text: str) -> str:
    """The first line of the model's answer without quotes, a "Title:" label or a final stop."""
    line = next((part.strip() for part in text.splitlines() if part.strip()), "")
    line = re.sub(r"^(title\s*:\s*)", "", line, flags=re.IGNORECASE).strip().strip("\"'*“”").strip()
    line = line.rstrip(".")
    return line if len(line) <= TITLE_LENGTH else line[: TITLE_LENGTH - 1].rstrip() + "…"
