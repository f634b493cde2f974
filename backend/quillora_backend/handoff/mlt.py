"""An MLT XML project of the edit, as Shotcut and Kdenlive read (and `melt` renders) it.

One producer reads the recording; a playlist holds an entry per clip (MLT's in and out
points are inclusive frame numbers); a tractor plays the playlist. A clip at another speed
reads a `timewarp` producer of the recording at that speed (its frame n is source frame
n * speed), one producer per speed. A level is a `volume` filter on the entry, in dB; a mute
is the editors' floor of -96 dB.
"""

from __future__ import annotations

from fractions import Fraction
from math import gcd
from xml.etree import ElementTree

from .clips import Clip, Edit

MLT_VERSION = "7.12.0"


def _properties(element: ElementTree.Element, values: dict[str, str]) -> None:
    for name, value in values.items():
        ElementTree.SubElement(element, "property", {"name": name}).text = value


def _profile(root: ElementTree.Element, edit: Edit) -> None:
    source = edit.source
    width, height = (source.width, source.height) if source.has_video else (1920, 1080)
    divisor = gcd(width, height) or 1
    ElementTree.SubElement(root, "profile", {
        "description": f"{width}x{height} {float(source.rate):.6g} fps", "width": str(width), "height": str(height),
        "progressive": "1", "sample_aspect_num": "1", "sample_aspect_den": "1",
        "display_aspect_num": str(width // divisor), "display_aspect_den": str(height // divisor),
        "frame_rate_num": str(source.rate.numerator), "frame_rate_den": str(source.rate.denominator),
        "colorspace": "709",
    })  # fmt: skip


def _speed_id(speed: float) -> str:
    return "recording" if speed == 1 else f"recording_x{speed:g}".replace(".", "_")


def _producer(root: ElementTree.Element, edit: Edit, speed: float) -> None:
    source = edit.source
    length = source.frames if speed == 1 else round(source.frames / Fraction(speed))
    producer = ElementTree.SubElement(root, "producer", {"id": _speed_id(speed), "in": "0", "out": str(length - 1)})
    if speed == 1:
        _properties(producer, {"length": str(length), "resource": source.path, "mlt_service": "avformat-novalidate"})
    else:
        _properties(producer, {"length": str(length), "resource": f"{speed:g}:{source.path}",
                               "mlt_service": "timewarp", "warp_speed": f"{speed:g}", "warp_pitch": "0"})  # fmt: skip
    _properties(producer, {"shotcut:caption": source.name})


def _entry(playlist: ElementTree.Element, clip: Clip) -> None:
    first = clip.source_in if clip.speed == 1 else round(clip.source_in / Fraction(clip.speed))
    entry = ElementTree.SubElement(playlist, "entry", {
        "producer": _speed_id(clip.speed), "in": str(first), "out": str(first + clip.record_frames - 1),
    })  # fmt: skip
    if clip.muted or clip.gain_db:
        level = ElementTree.SubElement(entry, "filter")
        _properties(level, {"mlt_service": "volume", "level": f"{clip.gain_db:g}"})


def write_mlt(edit: Edit) -> str:
    root = ElementTree.Element("mlt", {"LC_NUMERIC": "C", "version": MLT_VERSION, "title": edit.title,
                                       "producer": "main"})  # fmt: skip
    _profile(root, edit)
    for speed in sorted({clip.speed for clip in edit.clips} | {1.0}):
        _producer(root, edit, speed)
    playlist = ElementTree.SubElement(root, "playlist", {"id": "edit"})
    for clip in edit.clips:
        _entry(playlist, clip)
    tractor = ElementTree.SubElement(root, "tractor", {"id": "main", "in": "0", "out": str(max(0, edit.frames - 1))})
    ElementTree.SubElement(tractor, "track", {"producer": "edit"})
    ElementTree.indent(root)
    return '<?xml version="1.0" encoding="utf-8"?>\n' + ElementTree.tostring(root, encoding="unicode") + "\n"
