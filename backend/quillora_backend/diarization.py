"""Speaker labels for a finished transcript, with pyannote.audio when it is importable."""

from __future__ import annotations

import importlib
import math
from collections import defaultdict
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from .errors import InvalidInput, ProcessingError
from .media_info import require_file

PIPELINE_NAME = "pyannote/speaker-diarization-3.1"


@dataclass(frozen=True)
class SpeakerTurn:
    start: float
    end: float
    speaker: str


def is_available() -> bool:
    try:
        importlib.import_module("pyannote.audio")
    except ImportError:
        return False
    return True


# Checking the transcript --------------------------------------------------------------------


def _check_word(word: Any, where: str) -> dict[str, Any]:
    if not isinstance(word, dict) or not isinstance(word.get("word"), str):
        raise InvalidInput(f"{where} needs a text in its word field")
    for key in ("start", "end", "confidence"):
        value = word.get(key)
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            raise InvalidInput(f"{where} needs a finite number for {key}")
    return word


def check_transcription(value: Any) -> dict[str, Any]:
    """The transcript record, refused when a required field is missing or mistyped."""
    if not isinstance(value, dict):
        raise InvalidInput("The transcription must be a JSON object")
    if not isinstance(value.get("language"), str):
        raise InvalidInput("The transcription needs a language")
    if not isinstance(value.get("words"), list) or not isinstance(value.get("segments"), list):
        raise InvalidInput("The transcription needs lists of words and segments")
    for i, word in enumerate(value["words"]):
        _check_word(word, f"Word {i}")
    for i, segment in enumerate(value["segments"]):
        if not isinstance(segment, dict):
            raise InvalidInput(f"Segment {i} is not a record")
        seg_id = segment.get("id")
        if isinstance(seg_id, bool) or not isinstance(seg_id, int) or seg_id < 0:
            raise InvalidInput(f"Segment {i} needs a whole, non-negative id")
        if not isinstance(segment.get("text"), str) or not isinstance(segment.get("words"), list):
            raise InvalidInput(f"Segment {i} needs a text and a list of words")
        _check_word({"word": "", "confidence": 0, **{k: segment.get(k) for k in ("start", "end")}}, f"Segment {i}")
        for j, word in enumerate(segment["words"]):
            _check_word(word, f"Word {j} of segment {i}")
    return value


# Assigning speakers (pure) ----------------------------------------------------------------


def speaker_for(start: float, end: float, turns: list[SpeakerTurn]) -> str | None:
    """The speaker who talks longest during start–end; the nearest turn when none overlaps."""
    if not turns:
        return None
    overlap: dict[str, float] = defaultdict(float)
    for turn in turns:
        shared = min(end, turn.end) - max(start, turn.start)
        if shared > 0:
            overlap[turn.speaker] += shared
    if overlap:
        return max(overlap, key=lambda s: overlap[s])
    middle = (start + end) / 2
    nearest = min(turns, key=lambda t: max(t.start - middle, middle - t.end, 0.0))
    return nearest.speaker


def label_transcription(transcription: dict[str, Any], turns: list[SpeakerTurn]) -> dict[str, Any]:
    """The transcript with a speaker on every word and segment (left out when unknown)."""

    def label_word(word: dict[str, Any]) -> dict[str, Any]:
        labelled = {k: word[k] for k in ("word", "start", "end", "confidence")}
        speaker = speaker_for(word["start"], word["end"], turns)
        if speaker is not None:
            labelled["speaker"] = speaker
        return labelled

    segments = []
    for segment in transcription["segments"]:
        words = [label_word(w) for w in segment["words"]]
        labelled = {k: segment[k] for k in ("id", "start", "end", "text")}
        labelled["words"] = words
        speaker = _segment_speaker(segment, words, turns)
        if speaker is not None:
            labelled["speaker"] = speaker
        segments.append(labelled)
    return {
        "words": [label_word(w) for w in transcription["words"]],
        "segments": segments,
        "language": transcription["language"],
    }


def _segment_speaker(
    segment: dict[str, Any], words: list[dict[str, Any]], turns: list[SpeakerTurn]
) -> str | None:
    spoken: dict[str, float] = defaultdict(float)
    for word in words:
        if "speaker" in word:
            spoken[word["speaker"]] += max(word["end"] - word["start"], 0.001)
    if spoken:
        return max(spoken, key=lambda s: spoken[s])
    return speaker_for(segment["start"], segment["end"], turns)


# Running pyannote ---------------------------------------------------------------------------


def diarize(audio: Path, hf_token: str | None, num_speakers: int | None, use_gpu: bool) -> list[SpeakerTurn]:
    try:
        from pyannote.audio import Pipeline
    except ImportError as exc:
        raise ProcessingError(
            "Speaker labelling needs pyannote.audio, which is not installed on this machine"
        ) from exc
    try:
        pipeline = Pipeline.from_pretrained(PIPELINE_NAME, use_auth_token=hf_token or None)
    except Exception as exc:  # gated model, bad token, no network
        raise ProcessingError(f"The speaker model {PIPELINE_NAME} could not be loaded: {exc}") from exc
    if pipeline is None:
        raise ProcessingError(
            f"The speaker model {PIPELINE_NAME} could not be loaded: a Hugging Face token with"
            " access to it is needed"
        )
    if use_gpu:
        try:
            import torch

            if torch.cuda.is_available():
                pipeline.to(torch.device("cuda"))
        except ImportError:
            pass
    options = {"num_speakers": num_speakers} if num_speakers else {}
    try:
        annotation = pipeline(str(audio), **options)
    except Exception as exc:
        raise ProcessingError(f"Speaker labelling failed: {exc}") from exc
    return [
        SpeakerTurn(float(turn.start), float(turn.end), str(label))
        for turn, _, label in annotation.itertracks(yield_label=True)
    ]


def diarize_and_label(
    transcription: Any, audio_path: str, hf_token: str | None, num_speakers: int | None, use_gpu: bool
) -> dict[str, Any]:
    checked = check_transcription(transcription)
    audio = require_file(audio_path, "Audio file")
    if num_speakers is not None and num_speakers < 0:
        raise InvalidInput("The number of speakers cannot be negative")
    turns = diarize(audio, hf_token, num_speakers, use_gpu)
    return label_transcription(checked, turns)
