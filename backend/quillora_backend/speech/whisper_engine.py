"""Speech recognition with faster-whisper: int8 on the CPU with every core, audio read a window
at a time so any length fits in bounded memory, words kept verbatim."""

from __future__ import annotations

import importlib
import os
import re
from typing import Any

import numpy as np

from ..errors import ProcessingError
from .audio import DecodedAudio
from .chunks import plan_chunks
from .progress import Progress
from .records import TranscriptionResult, Word, build_result, make_word

# How a user turns this engine on; the README gives the same command.
ENABLE_HINT = (
    "To use Whisper models and other languages, install faster-whisper into the app's Python"
    " environment (make run installs it) and restart Quillora."
)
# Audio recognised per call, ending in pauses (ffmpeg silencedetect) so no word is cut in two.
# The window bounds what is held at once (its samples and the voice detector's work, about
# 0.15 GiB at 300 s); long enough that its 30-second pieces fill whole batches.
WINDOW_SECONDS = 300.0
# 30-second pieces decoded together. Each one in a batch costs about 0.1 GiB with base (the
# encoder's attention over its 1,500 frames) and, on the CPU, batches past 4 are no faster:
# 10 minutes of speech took 8.2 s at 4 and 8.0 s at 8, peaking at 0.96 and 1.67 GiB.
BATCH_SIZE = 4
BEAM_SIZE = 5
# Whisper writes clean prose unless its prompt shows spoken language: with this one it keeps
# hesitations ("um", "uh", "hmm") as words, which the editor must show so they can be cut.
VERBATIM_PROMPT = "Umm, let me think like, hmm... Okay, here's what I'm, like, thinking. Uh, so, um, yeah."
# A phrase of up to this many words repeated more than MAX_REPEATS times in a row is the
# decoder stuck in a loop, not speech: only its first occurrence is kept.
LOOP_PHRASE_WORDS = 4
MAX_REPEATS = 4
# Words get at least this length, so every word starts before it ends.
MIN_WORD_SECONDS = 0.01
# Captions of sound rather than speech: "♪", "[Music]", "(applause)".
_NON_SPEECH = re.compile(r"^[\s♪♫#*]*$|^[\[(].*[\])][.,!?]*$")


def is_available() -> bool:
    try:
        importlib.import_module("faster_whisper")
    except Exception:  # missing, or its native libraries cannot load on this machine
        return False
    return True


# Recognition threads: every core up to this many. Measured on a 15-core machine with base on
# 10 minutes of speech: 4 threads 10.7 s, 8 threads 8.8 s, 15 threads 37 s (past 8 the threads
# mostly wait on one another).
MAX_THREADS = 8


def recognition_threads() -> int:
    try:
        cores = len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        cores = os.cpu_count() or 1
    return max(1, min(cores, MAX_THREADS))


def load_model(model_dir: str, model_name: str) -> Any:
    from faster_whisper import WhisperModel

    device, compute_type = "cpu", "int8"
    try:
        import ctranslate2

        if ctranslate2.get_cuda_device_count() > 0:
            device, compute_type = "cuda", "float16"
    except (ImportError, RuntimeError):
        pass
    try:
        return WhisperModel(model_dir, device=device, compute_type=compute_type, cpu_threads=recognition_threads())
    except Exception as exc:  # a damaged or foreign folder
        raise ProcessingError(f'Speech model "{model_name}" could not be loaded: {exc}') from exc


def transcribe_audio(
    model: Any, audio: DecodedAudio, language: str | None, offset: float, progress: Progress
) -> TranscriptionResult:
    """Words and segments of the decoded audio, timed from `offset` on the source's axis."""
    from faster_whisper import BatchedInferencePipeline

    pipeline = BatchedInferencePipeline(model)
    groups: list[list[Word]] = []
    total = round(audio.duration, 3)
    progress({"stage": "transcribe", "done": 0.0, "total": total})
    for start, end in plan_chunks(audio.duration, audio.pauses, WINDOW_SECONDS, WINDOW_SECONDS):
        samples = np.frombuffer(audio.read(start, end), dtype=np.int16).astype(np.float32) / 32768.0
        segments, info = pipeline.transcribe(
            samples,
            language=language,
            word_timestamps=True,
            batch_size=BATCH_SIZE,
            beam_size=BEAM_SIZE,
            initial_prompt=VERBATIM_PROMPT,
        )
        for segment in segments:
            groups.append(words_of(segment.words or [], offset + start))
            progress({"stage": "transcribe", "done": round(min(end, start + segment.end), 3), "total": total})
        # The first window's language holds for the rest: one transcript, one language.
        language = language or info.language
        progress({"stage": "transcribe", "done": round(end, 3), "total": total})
    progress({"stage": "transcribe", "done": total, "total": total})
    cleaned = sanitise(groups, offset, offset + audio.duration)
    return build_result(cleaned, language or "")


def words_of(recognised: list[Any], offset: float) -> list[Word]:
    words = []
    for w in recognised:
        text = w.word.strip()
        if text and not _NON_SPEECH.match(text):
            words.append(make_word(text, offset + w.start, offset + w.end, float(w.probability)))
    return words


def sanitise(groups: list[list[Word]], first: float, last: float) -> list[list[Word]]:
    """Segments whose words run in time order inside first–last, each starting before it ends,
    with decoder loops cut back to their first occurrence."""
    cleaned: list[list[Word]] = []
    previous_start = first
    for group in groups:
        kept = []
        for word in drop_loops(group):
            start = min(max(word["start"], previous_start, first), last - MIN_WORD_SECONDS)
            end = min(max(word["end"], start + MIN_WORD_SECONDS), last)
            kept.append(make_word(word["word"], start, end, word["confidence"]))
            previous_start = start
        if kept:
            cleaned.append(kept)
    return cleaned


def drop_loops(words: list[Word]) -> list[Word]:
    """`words` without the repeats of any phrase said more than MAX_REPEATS times in a row."""
    texts = [_loop_key(w["word"]) for w in words]
    kept: list[Word] = []
    i = 0
    while i < len(words):
        for size in range(1, LOOP_PHRASE_WORDS + 1):
            repeats = _repeats(texts, i, size)
            if repeats > MAX_REPEATS:
                kept += words[i : i + size]
                i += size * repeats
                break
        else:
            kept.append(words[i])
            i += 1
    return kept


def _repeats(texts: list[str], at: int, size: int) -> int:
    phrase = texts[at : at + size]
    if len(phrase) < size:
        return 0
    count = 1
    while texts[at + count * size : at + (count + 1) * size] == phrase:
        count += 1
    return count


def _loop_key(text: str) -> str:
    return text.strip(".,!?;:\"'").lower()
