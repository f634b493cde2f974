"""MLT XML projects of the edit: one as Shotcut saves its projects, one as Kdenlive does.

Both editors keep their projects in MLT XML (which `melt` also renders), but each opens as an
editable timeline only the layout it writes itself, so each gets its own file:

- Shotcut: a tractor marked `shotcut` whose tracks are a black background playlist and one
  playlist per track (`shotcut:video` / `shotcut:audio`), mixed by `mix` transitions.
- Kdenlive (document version 1.04, as 22.12 writes it): every clip in the project bin (the
  `main_bin` playlist, whose properties hold the document's version and settings) under a
  `kdenlive:id`; each timeline track a tractor of two playlists, the picture on a track that
  hides the sound and the sound on one that hides the picture; a black track first. A track
  clip whose `kdenlive:id` names no bin clip is dropped when the project opens.

MLT's in and out points are inclusive frame numbers. A clip at another speed reads a
`timewarp` producer of the recording at that speed (its frame n is source frame n * speed),
one producer per speed. A level is a `volume` filter on the entry, in dB; a mute is the
editors' floor of -96 dB.
"""

from __future__ import annotations

import json
from collections.abc import Iterable
from dataclasses import dataclass
from fractions import Fraction
from math import floor, gcd
from xml.etree import ElementTree

from .clips import Clip, Edit, Source, retimed_start

MLT_VERSION = "7.12.0"
# The Kdenlive project layout written here (Kdenlive 22.12 writes and reads 1.04; a project
# without it is refused as "version cannot be read").
KDENLIVE_DOCUMENT_VERSION = "1.04"
KDENLIVE_VERSION = "22.12.3"
# Kdenlive numbers bin clips from 2 (1 is reserved for the bin's root folder's own use).
KDENLIVE_CLIP_ID = "2"
# Marks the transitions that join the tracks as Kdenlive's own; any other transition is a
# composition the user placed, which needs an id and a place on a track, else it is removed.
KDENLIVE_INTERNAL = {"internal_added": "237"}


def _properties(element: ElementTree.Element, values: dict[str, str]) -> None:
    for name, value in values.items():
        ElementTree.SubElement(element, "property", {"name": name}).text = value


def _document(edit: Edit, **attributes: str) -> ElementTree.Element:
    root = ElementTree.Element("mlt", {"LC_NUMERIC": "C", "version": MLT_VERSION, "producer": "main_bin",
                                       **attributes})  # fmt: skip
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
    return root


def _text(root: ElementTree.Element) -> str:
    ElementTree.indent(root)
    return '<?xml version="1.0" encoding="utf-8"?>\n' + ElementTree.tostring(root, encoding="unicode") + "\n"


def _speeds(edit: Edit) -> list[float]:
    return sorted({clip.speed for clip in edit.clips})


def _last_frame(source: Source, speed: float) -> int:
    """The last frame a producer of the recording at `speed` has: the one that still reads a
    source frame (n * speed <= frames - 1)."""
    return source.frames - 1 if speed == 1 else floor((source.frames - 1) / Fraction(speed))


def _sound_offset(source: Source, speed: float) -> int:
    """Frames the in points of a producer at `speed` move so that the sound lines up with the
    edit.

    MLT reads a file without picture on its own timestamps, which start at the file's start
    time, while the edit's times (and ffmpeg's) start at the first sample: an MP3's 25 ms of
    encoder delay made every clip sound that much late. The shift is whole frames, so what is
    left is at most half a frame (8 ms of an MP3's 25 ms at the 30 fps of a sound timeline)."""
    return 0 if source.has_video else round(Fraction(source.start_time) * source.rate / Fraction(speed))


def points(clip: Clip, source: Source) -> tuple[int, int]:
    """The entry's inclusive in and out frames on the producer at the clip's speed, inside the
    producer's frames."""
    last = _last_frame(source, clip.speed)
    first = max(0, min(retimed_start(source, clip) + _sound_offset(source, clip.speed), last + 1 - clip.record_frames))
    return first, min(last, first + clip.record_frames - 1)


def _producer(root: ElementTree.Element, tag: str, ident: str, source: Source, speed: float,
              extra: dict[str, str]) -> None:  # fmt: skip
    last = _last_frame(source, speed)
    producer = ElementTree.SubElement(root, tag, {"id": ident, "in": "0", "out": str(last)})
    values = {"length": str(last + 1), "eof": "pause"}
    if speed == 1:
        values |= {"resource": source.path, "mlt_service": "avformat-novalidate"}
    else:
        values |= {"resource": f"{speed:g}:{source.path}", "mlt_service": "timewarp", "warp_speed": f"{speed:g}",
                   "warp_resource": source.path, "warp_pitch": "0"}  # fmt: skip
    _properties(producer, values | extra)


def _entries(playlist: ElementTree.Element, edit: Edit, producer_of: dict[float, str],
             extra: dict[str, str], level: dict[str, str] | None) -> None:  # fmt: skip
    """The clips in timeline order, each with a level filter where its level changes (and
    `level` is not None: a track without sound has none)."""
    for clip in edit.clips:
        first, last = points(clip, edit.source)
        entry = ElementTree.SubElement(playlist, "entry", {
            "producer": producer_of[clip.speed], "in": str(first), "out": str(last)})  # fmt: skip
        _properties(entry, extra)
        if level is not None and (clip.muted or clip.gain_db):
            _properties(ElementTree.SubElement(entry, "filter"),
                        {"mlt_service": "volume", "level": f"{clip.gain_db:g}"} | level)  # fmt: skip


def _project_channels(source: Source, offered: tuple[int, ...]) -> str:
    """The fewest channels the editor's project settings offer that hold the recording's."""
    return str(next((n for n in offered if n >= (source.channels or 2)), offered[-1]))


def _speed_suffix(speed: float) -> str:
    return "" if speed == 1 else f"_x{speed:g}".replace(".", "_")


def _mix(tractor: ElementTree.Element, tracks: Iterable[int], extra: dict[str, str]) -> None:
    for track in tracks:
        _properties(ElementTree.SubElement(tractor, "transition"), {
            "a_track": "0", "b_track": str(track), "mlt_service": "mix", "always_active": "1", "sum": "1"} | extra)


# Shotcut ------------------------------------------------------------------------------------------


def write_shotcut(edit: Edit) -> str:
    source = edit.source
    end = str(max(0, edit.frames - 1))
    root = _document(edit, title=edit.title)
    _properties(ElementTree.SubElement(root, "playlist", {"id": "main_bin"}), {"xml_retain": "1"})
    black = ElementTree.SubElement(root, "producer", {"id": "black", "in": "0", "out": end})
    _properties(black, {"length": str(edit.frames), "eof": "pause", "resource": "0", "aspect_ratio": "1",
                        "mlt_service": "color", "mlt_image_format": "rgba", "set.test_audio": "0"})  # fmt: skip
    background = ElementTree.SubElement(root, "playlist", {"id": "background"})
    ElementTree.SubElement(background, "entry", {"producer": "black", "in": "0", "out": end})
    producer_of = {}
    for speed in _speeds(edit):
        producer_of[speed] = f"recording{_speed_suffix(speed)}"
        # Shotcut names its plain media producers `chain` (MLT 7), speed-changed ones `producer`.
        _producer(root, "chain" if speed == 1 else "producer", producer_of[speed], source, speed,
                  {"shotcut:caption": source.name})  # fmt: skip
    # A recording with picture is one video track (Shotcut plays its sound from there too).
    kind, name = ("shotcut:video", "V1") if source.has_video else ("shotcut:audio", "A1")
    track = ElementTree.SubElement(root, "playlist", {"id": "playlist0"})
    _properties(track, {kind: "1", "shotcut:name": name})
    _entries(track, edit, producer_of, {}, {"shotcut:filter": "audioGain"})
    tractor = ElementTree.SubElement(root, "tractor", {"id": "tractor0", "title": edit.title, "in": "0", "out": end})
    channels = _project_channels(source, (1, 2, 6))
    _properties(tractor, {"shotcut": "1", "shotcut:projectAudioChannels": channels})
    ElementTree.SubElement(tractor, "track", {"producer": "background"})
    ElementTree.SubElement(tractor, "track", {"producer": "playlist0"})
    _mix(tractor, [1], {})
    if source.has_video:
        _properties(ElementTree.SubElement(tractor, "transition"), {
            "a_track": "0", "b_track": "1", "mlt_service": "frei0r.cairoblend", "disable": "1"})
    return _text(root)


# Kdenlive -----------------------------------------------------------------------------------------


@dataclass(frozen=True)
class _KdenliveTrack:
    ident: str
    picture: bool  # a video track (it hides the sound), else an audio track (it hides the picture)


def _kdenlive_tracks(source: Source) -> list[_KdenliveTrack]:
    """Bottom to top, as Kdenlive stacks them: the sound, then the picture."""
    tracks = [_KdenliveTrack("audio1", False)] if source.has_audio else []
    return tracks + ([_KdenliveTrack("video1", True)] if source.has_video else [])


def _kdenlive_groups(edit: Edit, tracks: list[_KdenliveTrack]) -> str:
    """Each clip's picture and sound are one clip to the editor (moved, cut and trimmed
    together): an "AVSplit" group of the pieces at the clip's timeline start, by track number."""
    if len(tracks) < 2:
        return "[]"
    groups = [{"type": "AVSplit", "children": [
        {"type": "Leaf", "leaf": "clip", "data": f"{number}:{clip.record_in}"} for number in range(len(tracks))]}
        for clip in edit.clips]  # fmt: skip
    return json.dumps(groups, indent=4)


def write_kdenlive(edit: Edit) -> str:
    source = edit.source
    end = str(max(0, edit.frames - 1))
    tracks = _kdenlive_tracks(source)
    root = _document(edit)
    clip_id = {"kdenlive:id": KDENLIVE_CLIP_ID}
    _producer(root, "producer", "bin_recording", source, 1, {
        "kdenlive:clipname": source.name, "kdenlive:folderid": "-1", "kdenlive:clip_type": "0", **clip_id})
    main_bin = ElementTree.SubElement(root, "playlist", {"id": "main_bin"})
    _properties(main_bin, {
        "kdenlive:docproperties.version": KDENLIVE_DOCUMENT_VERSION,
        "kdenlive:docproperties.kdenliveversion": KDENLIVE_VERSION,
        "kdenlive:docproperties.audioChannels": _project_channels(source, (2, 4, 6)),
        "kdenlive:docproperties.compositing": "1",
        "kdenlive:docproperties.groups": _kdenlive_groups(edit, tracks),
        "xml_retain": "1",
    })  # fmt: skip
    ElementTree.SubElement(main_bin, "entry", {"producer": "bin_recording", "in": "0",
                                               "out": str(_last_frame(source, 1))})  # fmt: skip
    black = ElementTree.SubElement(root, "producer", {"id": "black_track", "in": "0", "out": end})
    _properties(black, {"length": "2147483647", "eof": "continue", "resource": "black", "aspect_ratio": "1",
                        "mlt_service": "color", "mlt_image_format": "rgba", "set.test_audio": "0"})  # fmt: skip
    for track in tracks:
        # The track's own producers: the picture without the sound, or the sound alone.
        only = {"set.test_audio": "1", "set.test_image": "0"} if track.picture else {
            "set.test_audio": "0", "set.test_image": "1"}
        producer_of = {}
        for speed in _speeds(edit):
            producer_of[speed] = f"{track.ident}_recording{_speed_suffix(speed)}"
            _producer(root, "producer", producer_of[speed], source, speed, {**clip_id, **only})
        audio = {} if track.picture else {"kdenlive:audio_track": "1"}
        clips = ElementTree.SubElement(root, "playlist", {"id": f"{track.ident}_clips"})
        _properties(clips, audio)
        _entries(clips, edit, producer_of, clip_id, None if track.picture else {"kdenlive_id": "volume"})
        # The second playlist of a track holds the clips Kdenlive overlaps for a same-track mix.
        _properties(ElementTree.SubElement(root, "playlist", {"id": f"{track.ident}_mixes"}), audio)
        tractor = ElementTree.SubElement(root, "tractor", {"id": track.ident, "in": "0", "out": end})
        _properties(tractor, audio | {"kdenlive:trackheight": "67", "kdenlive:timeline_active": "1"})
        hide = "audio" if track.picture else "video"
        for playlist in ("clips", "mixes"):
            ElementTree.SubElement(tractor, "track", {"hide": hide, "producer": f"{track.ident}_{playlist}"})
    main = ElementTree.SubElement(root, "tractor", {"id": "main", "in": "0", "out": end})
    ElementTree.SubElement(main, "track", {"producer": "black_track"})
    for track in tracks:
        ElementTree.SubElement(main, "track", {"producer": track.ident})
    numbered = list(enumerate(tracks, start=1))
    sound = [number for number, track in numbered if not track.picture]
    _mix(main, sound, {"kdenlive_id": "mix", "accepts_blanks": "1", **KDENLIVE_INTERNAL})
    for number, _ in (n for n in numbered if n[1].picture):
        _properties(ElementTree.SubElement(main, "transition"), {
            "a_track": "0", "b_track": str(number), "compositing": "0", "distort": "0", "rotate_center": "0",
            "mlt_service": "qtblend", "always_active": "1", **KDENLIVE_INTERNAL})  # fmt: skip
    return _text(root)
