"""Checks against the file system before anything is rendered, and reading the inputs' facts.

Every refusal here is the caller's to fix (a missing file, an output that would land on an
input), so it is a `RequestError` naming the field.
"""

from __future__ import annotations

import os
from dataclasses import dataclass

from ..errors import ProcessingError
from .facts import MediaFacts, probe_media
from .request import ExportRequest, RequestError


@dataclass(frozen=True)
class Inputs:
    main: MediaFacts
    clips: tuple[MediaFacts, ...]
    music: MediaFacts | None


def _readable_file(path: str, name: str) -> None:
    if not os.path.exists(path):
        raise RequestError(name, f"file not found: {path}")
    if not os.path.isfile(path):
        raise RequestError(name, f"is not a regular file: {path}")
    if not os.access(path, os.R_OK):
        raise RequestError(name, f"cannot be read: {path}")


def _same_file(a: str, b: str) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def check_output(request: ExportRequest) -> None:
    """The output's folder exists and is writable, and the output is none of the inputs
    (also through a link, which a comparison of the names would miss)."""
    output = request.output_path
    folder = os.path.dirname(output)
    if not os.path.isdir(folder):
        raise RequestError("output_path", f"the folder does not exist: {folder}")
    if not os.access(folder, os.W_OK | os.X_OK):
        raise RequestError("output_path", f"the folder cannot be written: {folder}")
    if os.path.isdir(output):
        raise RequestError("output_path", f"is a folder: {output}")
    targets = [output] + ([request.sidecar_path()] if request.captions == "sidecar" else [])
    sources = [request.input_path, *request.additional_clips]
    if request.background_music:
        sources.append(request.background_music.path)
    for target in targets:
        for source in sources:
            if _same_file(target, source):
                raise RequestError("output_path", f"{target} is the same file as the input {source}")


def _probe(path: str, name: str) -> MediaFacts:
    _readable_file(path, name)
    try:
        facts = probe_media(path)
    except ProcessingError as exc:
        raise RequestError(name, f"cannot be read as media ({exc})") from exc
    if facts.video is None and facts.audio is None:
        raise RequestError(name, f"has neither picture nor sound: {path}")
    return facts


def read_inputs(request: ExportRequest) -> Inputs:
    main = _probe(request.input_path, "input_path")
    clips = tuple(_probe(p, f"additional_clips[{i}]") for i, p in enumerate(request.additional_clips))
    music = None
    if request.background_music:
        music = _probe(request.background_music.path, "background_music.path")
        if music.audio is None:
            raise RequestError("background_music.path", f"has no sound: {music.path}")
    removal = request.background_removal
    if removal is not None:
        if main.video is None:
            raise RequestError("remove_background", "the recording has no picture whose background could be replaced")
        if removal.replacement == "image":
            _readable_file(removal.value, "background_replacement_value")
    return Inputs(main, clips, music)
