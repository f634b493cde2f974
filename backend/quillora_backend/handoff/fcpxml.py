"""An FCPXML 1.10 document of the edit: one asset for the recording, a sequence whose spine
holds an asset clip per clip of the edit.

Times are rationals of seconds, whole multiples of the frame duration ("1001/30000s"). A clip
at another speed carries a time map over the whole asset (clip time t shows media time
t * speed), and its start is on that re-timed time axis. Levels are `adjust-volume` amounts;
a mute is the editors' floor of -96 dB.
"""

from __future__ import annotations

from fractions import Fraction
from pathlib import Path
from xml.etree import ElementTree

from .clips import Clip, Edit, retimed_start
from .timecode import is_drop_frame

# The sequence audio rates FCPXML names; others are written as 48k.
AUDIO_RATES = {32000: "32k", 44100: "44.1k", 48000: "48k", 88200: "88.2k", 96000: "96k"}


def rational(seconds: Fraction) -> str:
    """A time as FCPXML writes it: "0s", "5s" or "1001/30000s"."""
    if seconds.denominator == 1:
        return f"{seconds.numerator}s"
    return f"{seconds.numerator}/{seconds.denominator}s"


def _frames(count: int, frame: Fraction) -> str:
    return rational(count * frame)


def _clip(spine: ElementTree.Element, edit: Edit, clip: Clip, frame: Fraction) -> None:
    source = edit.source
    start = retimed_start(source, clip)
    element = ElementTree.SubElement(spine, "asset-clip", {
        "ref": "r2", "name": source.name, "offset": _frames(clip.record_in, frame),
        "start": _frames(start, frame), "duration": _frames(clip.record_frames, frame),
        "tcFormat": "DF" if is_drop_frame(source.rate) else "NDF",
    })  # fmt: skip
    if clip.speed != 1:
        time_map = ElementTree.SubElement(element, "timeMap")
        whole = source.frames * frame
        ElementTree.SubElement(time_map, "timept", {"time": "0s", "value": "0s", "interp": "linear"})
        retimed = round(source.frames / Fraction(clip.speed)) * frame
        ElementTree.SubElement(time_map, "timept", {"time": rational(retimed), "value": rational(whole),
                                                    "interp": "linear"})  # fmt: skip
    if source.has_audio and (clip.muted or clip.gain_db):
        ElementTree.SubElement(element, "adjust-volume", {"amount": f"{clip.gain_db:g}dB"})


def write_fcpxml(edit: Edit) -> str:
    source = edit.source
    frame = 1 / source.rate
    root = ElementTree.Element("fcpxml", {"version": "1.10"})
    resources = ElementTree.SubElement(root, "resources")
    picture = {"width": str(source.width), "height": str(source.height)} if source.has_video else {}
    ElementTree.SubElement(resources, "format", {"id": "r1", "frameDuration": rational(frame), **picture})
    sound = {}
    if source.has_audio:
        sound = {"audioSources": "1", "audioChannels": str(source.channels), "audioRate": str(source.sample_rate)}
    asset = ElementTree.SubElement(resources, "asset", {
        "id": "r2", "name": source.name, "start": "0s", "duration": _frames(source.frames, frame),
        "hasVideo": "1" if source.has_video else "0", "hasAudio": "1" if source.has_audio else "0",
        "format": "r1", **sound,
    })  # fmt: skip
    ElementTree.SubElement(asset, "media-rep", {"kind": "original-media", "src": Path(source.path).as_uri()})
    event = ElementTree.SubElement(ElementTree.SubElement(root, "library"), "event", {"name": "Quillora"})
    project = ElementTree.SubElement(event, "project", {"name": edit.title})
    sequence = ElementTree.SubElement(project, "sequence", {
        "format": "r1", "duration": _frames(edit.frames, frame), "tcStart": "0s",
        "tcFormat": "DF" if is_drop_frame(source.rate) else "NDF",
        "audioLayout": "mono" if source.channels == 1 else "stereo",
        "audioRate": AUDIO_RATES.get(source.sample_rate, "48k"),
    })  # fmt: skip
    spine = ElementTree.SubElement(sequence, "spine")
    for clip in edit.clips:
        _clip(spine, edit, clip, frame)
    ElementTree.indent(root)
    body = ElementTree.tostring(root, encoding="unicode")
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE fcpxml>\n{body}\n'
