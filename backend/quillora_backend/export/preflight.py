"""Checks against the file system before anything is rendered, and reading the inputs' facts.

Every refusal here is the caller's to fix (a missing file, an output that would land on an
input), so it is a `FieldError` naming the field.
"""

from __future__ import annotations

import os
from dataclasses import dataclass

from ..errors import FieldError, NotFound
from ..media_info import MediaFacts, probe_media
from ..tools import ToolError
from .request import ExportRequest

# Caption files the subtitles filter (libass) reads.
SUBTITLE_EXTENSIONS = (".srt", ".ass", ".ssa", ".vtt")


@dataclass(frozen=True)
class Inputs:
    main: MediaFacts
    clips: tuple[MediaFacts, ...]
    music: MediaFacts | None


def readable_file(path: str, name: str) -> None:
    if not os.path.exists(path):
        raise NotFound(f"file not found: {path}", field=name)
    if not os.path.isfile(path):
        raise FieldError(name, f"is not a regular file: {path}")
    if not os.access(path, os.R_OK):
        raise FieldError(name, f"cannot be read: {path}")


def _same_file(a: str, b: str) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def check_targets(targets: list[str], sources: list[str]) -> None:
    """The targets' folder exists and is writable, and no target is a folder or one of the
    sources (also through a link, which a comparison of the names would miss)."""
    folder = os.path.dirname(targets[0])
    if not os.path.isdir(folder):
        raise FieldError("output_path", f"the folder does not exist: {folder}")
    if not os.access(folder, os.W_OK | os.X_OK):
        raise FieldError("output_path", f"the folder cannot be written: {folder}")
    if os.path.isdir(targets[0]):
        raise FieldError("output_path", f"is a folder: {targets[0]}")
    for target in targets:
        for source in sources:
            if _same_file(target, source):
                raise FieldError("output_path", f"{target} is the same file as the input {source}")


def check_output(request: ExportRequest) -> None:
    targets = [request.output_path] + ([request.sidecar_path()] if request.captions == "sidecar" else [])
    sources = [request.input_path, *request.additional_clips]
    if request.background_music:
        sources.append(request.background_music.path)
    if request.subtitle_file:
        sources.append(request.subtitle_file)
    check_targets(targets, sources)


def probe_input(path: str, name: str) -> MediaFacts:
    readable_file(path, name)
    try:
        facts = probe_media(path)
    except ToolError as exc:  # ffprobe ran and could not read the file
        raise FieldError(name, f"cannot be read as media ({exc})") from exc
    if facts.video is None and facts.audio is None:
        raise FieldError(name, f"has neither picture nor sound: {path}")
    return facts


def read_inputs(request: ExportRequest) -> Inputs:
    main = probe_input(request.input_path, "input_path")
    clips = tuple(probe_input(p, f"additional_clips[{i}]") for i, p in enumerate(request.additional_clips))
    music = None
    if request.background_music:
        music = probe_input(request.background_music.path, "background_music.path")
        if music.audio is None:
            raise FieldError("background_music.path", f"has no sound: {music.path}")
    removal = request.background_removal
    if removal is not None:
        if main.video is None:
            raise FieldError("remove_background", "the recording has no picture whose background could be replaced")
        if removal.replacement == "image":
            readable_file(removal.value, "background_replacement_value")
    if request.subtitle_file is not None:
        readable_file(request.subtitle_file, "subtitle_path")
        if os.path.splitext(request.subtitle_file)[1].lower() not in SUBTITLE_EXTENSIONS:
            raise FieldError("subtitle_path", f"must be one of {', '.join(SUBTITLE_EXTENSIONS)} files")
    return Inputs(main, clips, music)
