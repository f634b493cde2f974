"""Speech recognition with faster-whisper, used whenever it is importable."""

from __future__ import annotations

import importlib
from typing import Any

from ..errors import ProcessingError
from .records import TranscriptionResult, Word, build_result, make_word

# How a user turns this engine on; the README gives the same command.
ENABLE_HINT = (
    "To use Whisper models and other languages, install faster-whisper into the app's Python"
    " environment (.venv/bin/python -m pip install faster-whisper) and restart Quillora."
)


def is_available() -> bool:
    try:
        importlib.import_module("faster_whisper")
    except ImportError:
        return False
    return True


def load_model(model_name: str) -> Any:
    from faster_whisper import WhisperModel

    device, compute_type = "cpu", "int8"
    try:
        import ctranslate2

        if ctranslate2.get_cuda_device_count() > 0:
            device, compute_type = "cuda", "float16"
    except (ImportError, RuntimeError):
        pass
    try:
        return WhisperModel(model_name, device=device, compute_type=compute_type)
    except Exception as exc:  # unknown names, failed downloads and damaged caches alike
        raise ProcessingError(f'Speech model "{model_name}" could not be loaded: {exc}') from exc


def transcribe_wav(model: Any, wav_path: str, language: str | None, offset: float) -> TranscriptionResult:
    """Transcribe a 16 kHz WAV file; times are moved by `offset` onto the source's time axis."""
    segments, info = model.transcribe(wav_path, language=language or None, word_timestamps=True)
    return result_from_segments(segments, info.language or (language or ""), offset)


def result_from_segments(segments: Any, language: str, offset: float) -> TranscriptionResult:
    """The result record from faster-whisper's segments, with times moved by `offset`."""
    groups: list[list[Word]] = []
    for segment in segments:
        group = [
            make_word(w.word.strip(), offset + w.start, offset + w.end, float(w.probability))
            for w in (segment.words or [])
            if w.word.strip()
        ]
        groups.append(group)
    return build_result(groups, language)
