"""Gain automation as data: the curves that mute, gain and ducking multiply the sound by.

A curve is a list of gains sampled `CONTROL_RATE` times a second. ffmpeg reads it as a WAV
file of floats, resamples it to the sound's rate and multiplies (`amultiply`), so a zone's
edge falls within a millisecond of where it was drawn. A timeline `enable` expression would
only switch at audio frame boundaries (about 21 ms) and with a hard step that clicks.
"""

from __future__ import annotations

import math
import struct
import sys
from array import array
from collections.abc import Iterable, Sequence
from pathlib import Path

from ..speech.audio import parse_silencedetect
from .request import GainSpan, Span

CONTROL_RATE = 1000
# Zone edges ramp over this time outside the zone, so the zone itself gets the full effect
# and the step never clicks.
EDGE_RAMP_S = 0.005
# A curve runs this long past the sound it shapes: amultiply ends with its shorter input.
TAIL_S = 1.0
# Speech detection for ducking: quieter than this for at least this long counts as a pause.
SPEECH_THRESHOLD_DB = -40
SPEECH_MIN_PAUSE_S = 0.3


def db_to_gain(db: float) -> float:
    return 10 ** (db / 20)


def _flat(duration: float) -> array:
    return array("f", [1.0]) * math.ceil((duration + TAIL_S) * CONTROL_RATE)


def _shape_zone(curve: array, zone: Span, gain: float) -> None:
    """Multiply the curve by `gain` inside the zone, ramping in and out just outside it."""
    ramp = EDGE_RAMP_S * CONTROL_RATE
    first = max(0, math.floor((zone.start - EDGE_RAMP_S) * CONTROL_RATE))
    last = min(len(curve), math.ceil((zone.end + EDGE_RAMP_S) * CONTROL_RATE) + 1)
    start, end = zone.start * CONTROL_RATE, zone.end * CONTROL_RATE
    for i in range(first, last):
        if i < start:
            weight = max(0.0, 1 - (start - i) / ramp)
        elif i > end:
            weight = max(0.0, 1 - (i - end) / ramp)
        else:
            weight = 1.0
        curve[i] *= 1 + weight * (gain - 1)


def zone_gain_curve(duration: float, mutes: Sequence[Span], gains: Sequence[GainSpan]) -> array:
    """The source-time curve of the mute and gain zones; overlapping gains add up in dB."""
    curve = _flat(duration)
    for zone in mutes:
        _shape_zone(curve, zone, 0.0)
    for zone in gains:
        _shape_zone(curve, zone, db_to_gain(zone.gain_db))
    return curve


def ducking_curve(
    duration: float, speech: Sequence[tuple[float, float]], duck_db: float, attack_ms: float, release_ms: float
) -> array:
    """The output-time curve that lowers the music by `duck_db` while speech is heard.

    The level moves in decibels at a steady pace: all the way down over the attack time when
    speech starts, all the way back over the release time when it stops.
    """
    curve = _flat(duration)
    if duck_db <= 0:
        return curve
    down = duck_db / (attack_ms / 1000 * CONTROL_RATE)
    up = duck_db / (release_ms / 1000 * CONTROL_RATE)
    intervals = iter(sorted(speech))
    current = next(intervals, None)
    level = 0.0  # decibels of ducking applied now
    for i in range(len(curve)):
        t = i / CONTROL_RATE
        while current is not None and t >= current[1]:
            current = next(intervals, None)
        speaking = current is not None and current[0] <= t
        level = min(duck_db, level + down) if speaking else max(0.0, level - up)
        if level:
            curve[i] = db_to_gain(-level)
    return curve


def speech_from_silencedetect(log: str, duration: float) -> list[tuple[float, float]]:
    """The stretches between the pauses that ffmpeg's silencedetect reported."""
    speech, position = [], 0.0
    for pause in parse_silencedetect(log, duration):
        if pause.start > position:
            speech.append((position, pause.start))
        position = max(position, pause.end)
    if position < duration:
        speech.append((position, duration))
    return speech


def write_curve(path: Path, curve: Iterable[float]) -> None:
    """Write a curve as a mono WAV file of 32-bit floats at `CONTROL_RATE`, which ffmpeg (and
    its `amovie` source) reads without being told the format."""
    data = curve if isinstance(curve, array) else array("f", curve)
    if sys.byteorder != "little":
        data = array("f", data)
        data.byteswap()
    size = len(data) * 4
    header = b"RIFF" + struct.pack("<I", 36 + size) + b"WAVE"
    # fmt chunk: IEEE float (3), 1 channel, the rate, bytes per second, block align, bits.
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, CONTROL_RATE, CONTROL_RATE * 4, 4, 32)
    header += b"data" + struct.pack("<I", size)
    with open(path, "wb") as handle:
        handle.write(header)
        data.tofile(handle)
