"""Filler-word detection and clip suggestions with a language model.

The prompts ask for JSON; replies are read leniently (models wrap JSON in prose or code
fences) and every suggestion is checked against the transcript before it is returned.
Long transcripts are sent in windows so each request stays well inside a model's context.
"""

from __future__ import annotations

import json
import re
from collections.abc import Callable
from dataclasses import dataclass
from typing import Any

from .errors import InvalidInput, ProviderError

# About 2,000 tokens of transcript per filler request and 4,000 per clip request.
FILLER_WINDOW_WORDS = 400
CLIP_WINDOW_WORDS = 3000
CLIPS_PER_WINDOW = 3
MAX_CLIPS = 5
# Sounds that are fillers wherever they occur; context-dependent ones are the model's call.
FILLER_SOUNDS = frozenset({"um", "umm", "uh", "uhh", "erm", "er", "ah", "hmm", "mm", "mhm"})

Complete = Callable[[str, str], str]  # (system prompt, prompt) -> reply text


@dataclass(frozen=True)
class IndexedWord:
    index: int
    word: str
    start: float = 0.0
    end: float = 0.0


def normalise(word: str) -> str:
    return re.sub(r"[^\w']+", "", word.lower())


def extract_json(reply: str) -> Any:
    """The first JSON object or array in a model's reply."""
    fenced = re.search(r"```(?:json)?\s*(.*?)```", reply, re.DOTALL)
    candidates = [fenced.group(1)] if fenced else []
    candidates.append(reply)
    decoder = json.JSONDecoder()
    for text in candidates:
        for match in re.finditer(r"[\[{]", text):
            try:
                value, _ = decoder.raw_decode(text, match.start())
            except json.JSONDecodeError:
                continue
            return value
    raise ProviderError("The language model's reply held no JSON")


def _items(value: Any, key: str) -> list[Any]:
    if isinstance(value, dict):
        value = value.get(key, [])
    return value if isinstance(value, list) else []


# Filler words ----------------------------------------------------------------------------


def custom_phrases(text: str | None) -> list[list[str]]:
    """Comma-separated custom filler words or phrases, each as normalised words."""
    phrases = []
    for part in (text or "").split(","):
        words = [normalise(w) for w in part.split()]
        words = [w for w in words if w]
        if words:
            phrases.append(words)
    return phrases


def local_fillers(words: list[IndexedWord], custom: list[list[str]]) -> dict[int, str]:
    """Filler sounds and the user's own filler phrases, found without the model."""
    found: dict[int, str] = {}
    plain = [normalise(w.word) for w in words]
    for position, text in enumerate(plain):
        if text in FILLER_SOUNDS:
            found[words[position].index] = "Filler sound"
    for phrase in custom:
        for position in range(len(plain) - len(phrase) + 1):
            if plain[position : position + len(phrase)] == phrase:
                for offset in range(len(phrase)):
                    found[words[position + offset].index] = "Custom filler word"
    return found


FILLER_SYSTEM = (
    "You edit transcripts of spoken recordings. You find filler words: sounds such as um and uh,"
    " and words or phrases that add nothing in their place (like, you know, I mean, basically,"
    " actually, so, right) when they are used as verbal padding, not when they carry meaning."
    " Answer with JSON only."
)


def filler_prompt(window: list[IndexedWord], custom: list[list[str]]) -> str:
    listing = " ".join(f"[{w.index}]{w.word}" for w in window)
    extra = ""
    if custom:
        extra = " Also treat these as fillers: " + ", ".join(" ".join(p) for p in custom) + "."
    return (
        "Each word below is preceded by its number in square brackets." + extra + "\n\n"
        + listing + "\n\n"
        'Reply with a JSON array of the filler words: [{"index": number, "word": text,'
        ' "reason": short explanation}]. Reply [] when there are none.'
    )  # fmt: skip


def read_fillers(reply: str, by_index: dict[int, IndexedWord]) -> dict[int, str]:
    """Filler suggestions whose index names a word of the window and whose text matches it."""
    found: dict[int, str] = {}
    for item in _items(extract_json(reply), "fillerWords"):
        if not isinstance(item, dict):
            continue
        index = item.get("index")
        if isinstance(index, bool) or not isinstance(index, int) or index not in by_index:
            continue
        said = item.get("word")
        if isinstance(said, str) and normalise(said) not in normalise(by_index[index].word):
            continue  # the model named a number that is not the word it meant
        reason = item.get("reason")
        found[index] = reason.strip() if isinstance(reason, str) and reason.strip() else "Filler word"
    return found


def detect_fillers(words: list[IndexedWord], custom_text: str | None, complete: Complete) -> list[dict[str, Any]]:
    custom = custom_phrases(custom_text)
    found = local_fillers(words, custom)
    for first in range(0, len(words), FILLER_WINDOW_WORDS):
        window = words[first : first + FILLER_WINDOW_WORDS]
        by_index = {w.index: w for w in window}
        for index, reason in read_fillers(complete(FILLER_SYSTEM, filler_prompt(window, custom)), by_index).items():
            found.setdefault(index, reason)
    text = {w.index: w.word for w in words}
    return [{"index": i, "word": text[i], "reason": found[i]} for i in sorted(found)]


# Clip suggestions --------------------------------------------------------------------------


CLIP_SYSTEM = (
    "You are a video editor who picks the most engaging stretches of a recording for short"
    " social media clips: a strong hook, one complete thought, a satisfying end. Answer with"
    " JSON only."
)


def clip_prompt(window: list[IndexedWord], target: float) -> str:
    lines, line = [], []
    for word in window:
        line.append(word)
        if len(line) >= 20 or word.word.rstrip().endswith((".", "?", "!")):
            lines.append(f"[{line[0].start:.1f}-{line[-1].end:.1f}] " + " ".join(w.word for w in line))
            line = []
    if line:
        lines.append(f"[{line[0].start:.1f}-{line[-1].end:.1f}] " + " ".join(w.word for w in line))
    return (
        "Transcript lines with their start and end times in seconds:\n\n"
        + "\n".join(lines) + "\n\n"
        f"Suggest up to {CLIPS_PER_WINDOW} clips of about {target:g} seconds (between 20 and"
        f" {max(target, 20):g} seconds). Reply with a JSON array: [{{\"title\": short title,"
        ' "startTime": seconds, "endTime": seconds, "reason": why it works, "score": 1 to 10}].'
    )  # fmt: skip


def _number(value: Any) -> float | None:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        try:
            return float(value)
        except (TypeError, ValueError):
            return None
    return float(value)


def read_clips(reply: str, window: list[IndexedWord]) -> list[dict[str, Any]]:
    """Clip suggestions snapped to word boundaries of the window; unusable ones are dropped."""
    clips = []
    for item in _items(extract_json(reply), "clips"):
        if not isinstance(item, dict):
            continue
        start, end = _number(item.get("startTime")), _number(item.get("endTime"))
        if start is None or end is None or end <= start:
            continue
        inside = [w for w in window if w.end > start and w.start < end]
        if not inside:
            continue
        title = item.get("title") if isinstance(item.get("title"), str) else ""
        reason = item.get("reason") if isinstance(item.get("reason"), str) else ""
        score = _number(item.get("score")) or 0.0
        clips.append({
            "title": title.strip() or " ".join(w.word for w in inside[:6]),
            "startTime": inside[0].start,
            "endTime": inside[-1].end,
            "reason": reason.strip(),
            "score": score,
        })  # fmt: skip
    return clips


def suggest_clips(words: list[IndexedWord], target: float, complete: Complete) -> list[dict[str, Any]]:
    if target <= 0:
        raise InvalidInput("The clip length must be above 0 seconds")
    found: list[dict[str, Any]] = []
    for first in range(0, len(words), CLIP_WINDOW_WORDS):
        window = words[first : first + CLIP_WINDOW_WORDS]
        found += read_clips(complete(CLIP_SYSTEM, clip_prompt(window, target)), window)
    # Best first; a clip that overlaps a better one is dropped.
    chosen: list[dict[str, Any]] = []
    for clip in sorted(found, key=lambda c: -c["score"]):
        if all(clip["endTime"] <= c["startTime"] or clip["startTime"] >= c["endTime"] for c in chosen):
            chosen.append(clip)
    chosen = sorted(chosen[:MAX_CLIPS], key=lambda c: c["startTime"])
    return [{k: c[k] for k in ("title", "startTime", "endTime", "reason")} for c in chosen]
