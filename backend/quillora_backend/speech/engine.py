"""Transcribing a file or a stretch of it: faster-whisper with the named model, or the built-in
pocketsphinx recogniser when faster-whisper cannot run here or the user asked for it."""

from __future__ import annotations

import threading
from pathlib import Path
from typing import Any, TypedDict

from . import sphinx_engine, whisper_engine
from ..atomic import work_folder
from ..media_info import require_file
from .audio import decode_for_recognition
from .chunks import plan_chunks
from .progress import Progress, no_progress
from .records import TranscriptionResult, Word, build_result, split_at_pauses
from .whisper_models import locate_model

# The model name that asks for the built-in recogniser.
BUILTIN_MODEL = "pocketsphinx"
NOT_INSTALLED_NOTE = "Using the built-in recogniser (pocketsphinx, English only): faster-whisper cannot run here."
CHOSEN_NOTE = "Using the built-in recogniser (pocketsphinx, English only), as chosen."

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
    progress: Progress = no_progress,
) -> TranscriptionResult:
    """Words and segments of the media at `path` (or of its stretch start–end), timed in
    seconds of the whole file. `progress` receives the events of `progress.py`."""
    offset = start or 0.0
    require_file(path)  # a missing file is named before any model is fetched
    use_whisper = model_name != BUILTIN_MODEL and whisper_engine.is_available()
    if use_whisper:
        progress({"stage": "engine", "engine": "faster-whisper", "model": model_name, "note": ""})
        model_dir = locate_model(model_name, progress)
    else:
        chosen = sphinx_engine.check_language(language)
        note = CHOSEN_NOTE if model_name == BUILTIN_MODEL else NOT_INSTALLED_NOTE
        progress({"stage": "engine", "engine": "pocketsphinx", "model": BUILTIN_MODEL, "note": note})
    with work_folder("quillora-speech-") as work:
        audio = decode_for_recognition(path, work, start, end)
        try:
            with _lock:
                if use_whisper:
                    model = _cached(f"whisper:{model_dir}", lambda: whisper_engine.load_model(model_dir, model_name))
                    return whisper_engine.transcribe_audio(model, audio, language, offset, progress)
                engine = _cached(BUILTIN_MODEL, sphinx_engine.SphinxEngine)
                words: list[Word] = []
                total = round(audio.duration, 3)
                progress({"stage": "transcribe", "done": 0.0, "total": total})
                for chunk_start, chunk_end in plan_chunks(audio.duration, audio.pauses):
                    words += engine.decode(audio.read(chunk_start, chunk_end), offset + chunk_start)
                    progress({"stage": "transcribe", "done": round(chunk_end, 3), "total": total})
                progress({"stage": "transcribe", "done": total, "total": total})
        finally:
            audio.close()
    return build_result(split_at_pauses(words), chosen or sphinx_engine.LANGUAGE)


def _cached(key: str, load: Any) -> Any:
    if key not in _models:
        _models[key] = load()
    return _models[key]
