"""Transcribing a file or a stretch of it with the best recogniser available."""

from __future__ import annotations

import tempfile
import threading
from pathlib import Path
from typing import Any, TypedDict

from . import sphinx_engine, whisper_engine
from .audio import decode_for_recognition
from .chunks import plan_chunks
from .records import TranscriptionResult, Word, build_result, split_at_pauses

# Loaded models stay in memory for the next call of a long-running process (the service);
# a decoder is not safe for two threads at once, hence the lock.
_models: dict[str, Any] = {}
_lock = threading.Lock()


class EngineInfo(TypedDict):
    """What the editor shows about the recogniser transcriptions will use."""

    engine: str
    # Language codes the engine can transcribe; None when it handles any language.
    languages: list[str] | None
    # Whether the chosen speech-model name changes anything.
    uses_model_names: bool
    # How to switch to faster-whisper; empty when it is already in use.
    enable_hint: str


def engine_name() -> str:
    return "faster-whisper" if whisper_engine.is_available() else "pocketsphinx"


def describe_engine() -> EngineInfo:
    if whisper_engine.is_available():
        return EngineInfo(engine="faster-whisper", languages=None, uses_model_names=True, enable_hint="")
    return EngineInfo(
        engine="pocketsphinx", languages=[sphinx_engine.LANGUAGE], uses_model_names=False, enable_hint=whisper_engine.ENABLE_HINT
    )


def transcribe_file(
    path: str | Path,
    model_name: str,
    language: str | None = None,
    start: float | None = None,
    end: float | None = None,
) -> TranscriptionResult:
    """Words and segments of the media at `path` (or of its stretch start–end), timed in
    seconds of the whole file."""
    offset = start or 0.0
    use_whisper = whisper_engine.is_available()
    chosen = None if use_whisper else sphinx_engine.check_language(language)
    with tempfile.TemporaryDirectory(prefix="quillora-speech-") as work:
        audio = decode_for_recognition(path, Path(work), start, end)
        with _lock:
            if use_whisper:
                model = _cached(f"whisper:{model_name}", lambda: whisper_engine.load_model(model_name))
                return whisper_engine.transcribe_wav(model, str(audio.wav_path), language, offset)
            sphinx_engine.note(
                "faster-whisper is not installed: transcribing with pocketsphinx (English);"
                f' the model name "{model_name}" does not apply'
            )
            engine = _cached("pocketsphinx", sphinx_engine.SphinxEngine)
            words: list[Word] = []
            for chunk_start, chunk_end in plan_chunks(audio.duration, audio.pauses):
                words += engine.decode(audio.read(chunk_start, chunk_end), offset + chunk_start)
    return build_result(split_at_pauses(words), chosen or sphinx_engine.LANGUAGE)


def _cached(key: str, load: Any) -> Any:
    if key not in _models:
        _models[key] = load()
    return _models[key]
