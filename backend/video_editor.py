"""Media information and exports: `video_editor.py <subcommand> <arguments...>`.

Subcommands: get_video_info, export_stream_copy, export_reencode, export_reencode_with_subs.
Keep segments are given as one JSON list of {"start", "end"} records. The exports run through
the export renderer (`quillora_backend/export/commands.py`).
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend.cli import Command, json_argument, main  # noqa: E402
from quillora_backend.export import commands  # noqa: E402
from quillora_backend.media_info import get_video_info  # noqa: E402


def _stream_copy(input_path: str, output_path: str, keep: str) -> commands.CommandResult:
    return commands.export_stream_copy(
        input_path, output_path, json_argument(keep, "keep segments")
    )


def _reencode(
    input_path: str, output_path: str, keep: str, resolution: str, format_hint: str
) -> commands.CommandResult:
    return commands.export_reencode(
        input_path, output_path, json_argument(keep, "keep segments"), resolution, format_hint
    )


def _reencode_with_subs(
    input_path: str,
    output_path: str,
    keep: str,
    subtitle_path: str,
    resolution: str,
    format_hint: str,
) -> commands.CommandResult:
    return commands.export_reencode(
        input_path,
        output_path,
        json_argument(keep, "keep segments"),
        resolution,
        format_hint,
        subtitle_path=subtitle_path,
    )


COMMANDS = {
    "get_video_info": Command(("input_path",), get_video_info),
    "export_stream_copy": Command(("input_path", "output_path", "keep_segments"), _stream_copy),
    "export_reencode": Command(
        ("input_path", "output_path", "keep_segments", "resolution", "format_hint"), _reencode
    ),
    "export_reencode_with_subs": Command(
        (
            "input_path",
            "output_path",
            "keep_segments",
            "subtitle_path",
            "resolution",
            "format_hint",
        ),
        _reencode_with_subs,
    ),
}

if __name__ == "__main__":
    sys.exit(main("video_editor.py", COMMANDS))
