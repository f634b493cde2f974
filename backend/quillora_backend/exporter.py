"""Rendering the keep segments of a recording into a new file with ffmpeg."""

from __future__ import annotations

import os
import shutil
import tempfile
from pathlib import Path
from typing import Any, TypedDict

from .atomic import atomic_output, check_output_path
from .errors import ProcessingError
from .export_plan import choose_format, concat_list, reencode_filter_graph, scale_filter
from .keep_segments import clip_to_duration, parse_keep_segments
from .media_info import probe_streams, require_file
from .tools import ffmpeg_argv, local_url, run_tool

SUBTITLE_EXTENSIONS = (".srt", ".ass", ".ssa", ".vtt")
# Muxers whose index is moved to the front so the file starts playing before it is loaded.
_FASTSTART_SUFFIXES = (".mp4", ".m4a", ".m4v", ".mov")


class ExportResult(TypedDict):
    output_path: str


def export_stream_copy(input_path: str, output_path: str, keep_segments: Any) -> ExportResult:
    """Copy the keep segments into the output without re-encoding.

    Cuts fall on the nearest preceding keyframe of each segment, as with any stream copy.
    """
    source = Path(os.path.abspath(require_file(input_path, "Input file")))
    output = check_output_path(output_path, source)
    if not output.suffix:
        raise ProcessingError(
            f"Cannot tell the output format from {output.name}: give it an extension such as .mp4"
        )
    media = probe_streams(source)
    segments = clip_to_duration(parse_keep_segments(keep_segments), media.duration)
    with tempfile.TemporaryDirectory(prefix="quillora-export-") as work:
        playlist = Path(work) / "segments.ffconcat"
        playlist.write_text(concat_list(source, segments), encoding="utf-8")
        with atomic_output(output) as tmp:
            argv = ffmpeg_argv(
                "-f", "concat", "-safe", "0", "-i", local_url(playlist),
                "-map", "0:v?", "-map", "0:a?", "-c", "copy",
                "-avoid_negative_ts", "make_zero",
            )  # fmt: skip
            if output.suffix.lower() in _FASTSTART_SUFFIXES:
                argv += ["-movflags", "+faststart"]
            run_tool([*argv, "-y", local_url(tmp)], what="Fast export (stream copy)")
    return ExportResult(output_path=str(output))


def export_reencode(
    input_path: str,
    output_path: str,
    keep_segments: Any,
    resolution: str,
    format_hint: str,
    subtitle_path: str | None = None,
) -> ExportResult:
    """Re-encode the keep segments with exact cuts, scaled to `resolution`.

    With `subtitle_path`, the captions (timed on the source) are burnt into the picture.
    """
    source = Path(os.path.abspath(require_file(input_path, "Input file")))
    output = check_output_path(output_path, source)
    fmt = choose_format(format_hint, output)
    subtitles = _subtitle_file(subtitle_path) if subtitle_path is not None else None
    media = probe_streams(source)
    segments = clip_to_duration(parse_keep_segments(keep_segments), media.duration)
    use_video = media.has_video and fmt.video_codec is not None
    if not use_video and not media.has_audio:
        raise ProcessingError(f"{source.name} has no audio to write into a {fmt.name} file")
    if subtitles is not None and not use_video:
        raise ProcessingError("Captions can only be burnt into a video export")
    scale = scale_filter(resolution, media.width, media.height) if use_video else None

    with tempfile.TemporaryDirectory(prefix="quillora-export-") as work:
        subtitle_name = None
        if subtitles is not None:
            # The filter reads the captions by a plain name in the work folder, so the
            # user's path never has to be escaped inside the filter graph.
            subtitle_name = "captions" + subtitles.suffix.lower()
            shutil.copyfile(subtitles, Path(work) / subtitle_name)
        graph = reencode_filter_graph(
            segments,
            video_input=f"0:{media.video_index}" if use_video else None,
            audio_input="0:a:0" if media.has_audio else None,
            scale=scale,
            subtitle_file=subtitle_name,
        )
        script = Path(work) / "graph.txt"
        script.write_text(graph, encoding="utf-8")
        with atomic_output(output) as tmp:
            argv = ffmpeg_argv("-i", local_url(source), "-filter_complex_script", str(script))
            if use_video:
                argv += ["-map", "[vout]", *fmt.video_codec]
            if media.has_audio:
                argv += ["-map", "[aout]", *fmt.audio_codec]
            argv += [*fmt.muxer_options, "-f", fmt.muxer, "-y", local_url(tmp)]
            run_tool(argv, what="Export", cwd=work)
    return ExportResult(output_path=str(output))


def _subtitle_file(path: str) -> Path:
    file = require_file(path, "Subtitle file")
    if file.suffix.lower() not in SUBTITLE_EXTENSIONS:
        raise ProcessingError(
            f"Unsupported subtitle file {file.name}; use one of {', '.join(SUBTITLE_EXTENSIONS)}"
        )
    return file
