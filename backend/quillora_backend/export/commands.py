"""The host's export commands as export requests for the one renderer.

`video_editor.py export_stream_copy | export_reencode | export_reencode_with_subs` keep their
arguments and their answer (`{"output_path"}`); each builds an `ExportRequest` and runs it
like `POST /export`. So a "stream copy" follows the fast mode's rule: the streams are copied
when the whole file is kept, and cuts are re-encoded frame-exactly at the source's size.
"""

from __future__ import annotations

import os
from dataclasses import replace
from typing import Any, TypedDict

from .request import ExportRequest, parse_export_request
from .runner import run_export


class CommandResult(TypedDict):
    output_path: str


def _absolute(path: str) -> str:
    """Command-line paths may be relative to the working folder."""
    return os.path.abspath(path) if path else path


def command_request(
    input_path: str,
    output_path: str,
    keep_segments: Any,
    *,
    mode: str,
    resolution: str = "",
    format_hint: str = "",
    subtitle_path: str | None = None,
) -> ExportRequest:
    request = parse_export_request({
        "input_path": _absolute(input_path), "output_path": _absolute(output_path),
        "keep_segments": keep_segments, "mode": mode, "resolution": resolution, "format": format_hint,
    })  # fmt: skip
    if subtitle_path is not None:
        request = replace(request, subtitle_file=_absolute(subtitle_path) or None)
    return request


def _run(request: ExportRequest) -> CommandResult:
    return CommandResult(output_path=run_export(request, lambda percent, stage: None)["output_path"])


def export_stream_copy(input_path: str, output_path: str, keep_segments: Any) -> CommandResult:
    """The container comes from the output's extension."""
    return _run(command_request(input_path, output_path, keep_segments, mode="fast"))


def export_reencode(
    input_path: str,
    output_path: str,
    keep_segments: Any,
    resolution: str,
    format_hint: str,
    subtitle_path: str | None = None,
) -> CommandResult:
    """Re-encode at `resolution` ("720p", "1080p", "4k"; "original" or empty for the source's
    size) into `format_hint` (empty: from the output's extension). With `subtitle_path`, that
    caption file, timed on the source, is burnt into the picture."""
    request = command_request(
        input_path, output_path, keep_segments, mode="reencode", resolution=resolution,
        format_hint=format_hint, subtitle_path=subtitle_path,
    )  # fmt: skip
    return _run(request)
