"""A CMX 3600 edit decision list of the edit.

One event per clip, cut to cut, reading reel "AX" (a file, named in the "FROM CLIP NAME"
comment). The channels say what the event takes: picture and sound ("B" for one sound
channel, "AA/V" for two), picture alone where the sound is muted, sound alone for a
recording without picture. Record times run on without gaps from 01:00:00:00, the usual
start of an editor's timeline. A clip at another speed gets an M2 line (the source frames
per second it is played at). CMX 3600 has no levels: a gain is noted in a comment.

Event numbers have a column of three digits. Past event 999 they start again at 001, as long
lists from other editors do: a fourth digit would shift every later column, which strict
readers refuse, and readers place events by their record times, which stay unique.
"""

from __future__ import annotations

from .clips import Clip, Edit, Source
from .timecode import is_drop_frame, nominal_rate, timecode

REEL = "AX"
MAX_EVENT = 999
RECORD_START_HOURS = 1


def _channels(source: Source, clip: Clip) -> str:
    if not source.has_video:
        return "AA" if source.channels > 1 else "A"
    if clip.muted or not source.has_audio:
        return "V"
    return "AA/V" if source.channels > 1 else "B"


def write_edl(edit: Edit) -> str:
    source = edit.source
    rate = source.rate
    start = RECORD_START_HOURS * 3600 * nominal_rate(rate)
    if is_drop_frame(rate):
        start = round(RECORD_START_HOURS * 3600 * rate)  # one hour of clock time
    lines = [f"TITLE: {edit.title}", f"FCM: {'DROP FRAME' if is_drop_frame(rate) else 'NON-DROP FRAME'}", ""]
    for index, clip in enumerate(edit.clips):
        number = index % MAX_EVENT + 1
        times = [timecode(clip.source_in, rate), timecode(clip.source_out, rate),
                 timecode(start + clip.record_in, rate), timecode(start + clip.record_out, rate)]  # fmt: skip
        lines.append(f"{number:03d}  {REEL:<8} {_channels(source, clip):<5} C        {' '.join(times)}")
        if clip.speed != 1:
            played = float(rate) * clip.speed
            lines.append(f"M2   {REEL:<8} {played:05.1f}                {timecode(clip.source_in, rate)}")
        lines.append(f"* FROM CLIP NAME: {source.name}")
        if not clip.muted and clip.gain_db:
            lines.append(f"* AUDIO LEVEL {clip.gain_db:+.1f} DB")
        lines.append("")
    return "\n".join(lines)
