"""SMPTE timecode of frame counts, drop-frame where the rate needs it.

29.97 and 59.94 fps video counts 30 or 60 frame labels a second, so its labels run ahead of
the clock by 3.6 s an hour. Drop-frame timecode skips the first two (four) labels of every
minute except every tenth minute, which keeps the labels on the clock.
"""

from __future__ import annotations

from fractions import Fraction

DROP_FRAME_RATES = {Fraction(30000, 1001): 2, Fraction(60000, 1001): 4}


def nominal_rate(rate: Fraction) -> int:
    """The frame labels per second (30 for 29.97)."""
    return round(rate)


def is_drop_frame(rate: Fraction) -> bool:
    return rate in DROP_FRAME_RATES


def timecode(frame: int, rate: Fraction) -> str:
    """HH:MM:SS:FF, or HH:MM:SS;FF for drop-frame rates."""
    fps = nominal_rate(rate)
    drop = DROP_FRAME_RATES.get(rate, 0)
    if drop:
        per_ten_minutes = fps * 600 - drop * 9
        per_minute = fps * 60 - drop
        tens, rest = divmod(frame, per_ten_minutes)
        frame += drop * 9 * tens
        if rest > drop:
            frame += drop * ((rest - drop) // per_minute)
    seconds, frames = divmod(frame, fps)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours:02d}:{minutes:02d}:{seconds:02d}{';' if drop else ':'}{frames:02d}"
