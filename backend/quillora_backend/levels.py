"""A recording's own sound levels, to choose a silence threshold that fits it.

A fixed threshold (-35 dB) finds no pause in a recording whose room noise peaks above it, and
finds pauses in the middle of words of a very quiet one. The pauses' level is read from the
recording instead: the peak of every 50 ms window of its waveform rendering (already on disk
once the recording is open), the quiet end of those peaks as the noise floor, the loud end as
the speech, and a threshold a few dB above the floor, well below the speech.
"""

from __future__ import annotations

import wave
from pathlib import Path
from typing import TypedDict

import numpy as np

from .waveform import waveform_file

WINDOW_SECONDS = 0.05
# Pauses fill at least a tenth of ordinary speech; its loudest stretches at least a twentieth.
NOISE_PERCENTILE = 10
SPEECH_PERCENTILE = 95
# The threshold sits above the noise floor by a fifth of the distance to the speech, at least
# 4 dB (the floor's own spread) and at most 10 dB (so quiet syllables stay above it) ...
MARGIN_SHARE = 0.2
MIN_MARGIN_DB, MAX_MARGIN_DB = 4.0, 10.0
# ... and within the range where pauses are found in real recordings: below -60 dB only
# digital silence counts, above -20 dB speech itself would.
LOWEST_DB, HIGHEST_DB = -60.0, -20.0
FLOOR_DB = -96.0  # the quietest a 16-bit sample can tell from silence
CHUNK_WINDOWS = 20_000


class RecordingLevels(TypedDict):
    noise_floor_db: float
    speech_db: float
    suggested_silence_db: float


def window_peaks_db(samples: np.ndarray, rate: int) -> np.ndarray:
    """The peak of each whole 50 ms window of 16-bit samples, in dBFS."""
    size = max(1, int(rate * WINDOW_SECONDS))
    count = len(samples) // size
    peaks = np.abs(samples[: count * size].reshape(count, size).astype(np.int32)).max(axis=1)
    return 20 * np.log10(np.maximum(peaks, 1) / 32768.0)


def suggested_threshold(noise_floor_db: float, speech_db: float) -> float:
    margin = min(MAX_MARGIN_DB, max(MIN_MARGIN_DB, MARGIN_SHARE * (speech_db - noise_floor_db)))
    return float(round(min(HIGHEST_DB, max(LOWEST_DB, noise_floor_db + margin))))


def levels_of_peaks(peaks_db: np.ndarray) -> RecordingLevels:
    if len(peaks_db) == 0:
        noise = speech = FLOOR_DB
    else:
        noise = max(FLOOR_DB, float(np.percentile(peaks_db, NOISE_PERCENTILE)))
        speech = max(FLOOR_DB, float(np.percentile(peaks_db, SPEECH_PERCENTILE)))
    return RecordingLevels(noise_floor_db=round(noise, 1), speech_db=round(speech, 1),
                           suggested_silence_db=suggested_threshold(noise, speech))  # fmt: skip


def recording_levels(path: str | Path) -> RecordingLevels:
    """Noise floor, speech level and a silence threshold for the media at `path`."""
    rendered = waveform_file(path)
    with wave.open(str(rendered), "rb") as reader:
        rate = reader.getframerate()
        window = max(1, int(rate * WINDOW_SECONDS))
        parts = []
        while chunk := reader.readframes(window * CHUNK_WINDOWS):
            parts.append(window_peaks_db(np.frombuffer(chunk, dtype="<i2"), rate))
    return levels_of_peaks(np.concatenate(parts) if parts else np.empty(0))
