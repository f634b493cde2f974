"""Replacing the background behind a speaker, with MediaPipe's selfie segmentation.

Frames are decoded by one ffmpeg process, composited in Python and encoded by another, which
also copies the sound of the source.
"""

from __future__ import annotations

import importlib
import os
import re
import subprocess
from pathlib import Path
from typing import Any, TypedDict

from .atomic import atomic_output, check_output_path
from .errors import InvalidInput, ProcessingError
from .media_info import probe_media, require_file
from .tools import TOOL_MEMORY_BYTES, ffmpeg_argv, input_args, limits, local_url, run_tool, spawn, stderr_tail

REPLACEMENTS = ("blur", "color", "image")
DEFAULT_COLOUR = "#00FF00"
BLUR_SIGMA = 25


class BackgroundRemovalStatus(TypedDict):
    available: bool


class BackgroundRemovalResult(TypedDict):
    output_path: str


def is_available() -> BackgroundRemovalStatus:
    try:
        importlib.import_module("mediapipe")
        importlib.import_module("numpy")
    except Exception:  # noqa: BLE001 - a broken install is as unavailable as a missing one
        return BackgroundRemovalStatus(available=False)
    return BackgroundRemovalStatus(available=True)


def parse_colour(text: str) -> tuple[int, int, int]:
    """"#RRGGBB" (the "#" optional; empty means green screen) as red, green and blue."""
    value = text.strip() or DEFAULT_COLOUR
    match = re.fullmatch(r"#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})", value)
    if not match:
        raise InvalidInput(f'"{text}" is not a colour such as #00FF00')
    red, green, blue = (int(part, 16) for part in match.groups())
    return red, green, blue


def check_replacement(replacement: str, value: str) -> str:
    kind = (replacement.strip().lower() or "blur") if replacement != "null" else "blur"
    if kind not in REPLACEMENTS:
        raise InvalidInput(
            f'Unknown background replacement "{replacement}"; use one of {", ".join(REPLACEMENTS)}'
        )
    if kind == "color":
        parse_colour(value)
    if kind == "image":
        require_file(value, "Background image")
    return kind


def remove_background_on_export(
    input_path: str, output_path: str, replacement: str, replacement_value: str
) -> BackgroundRemovalResult:
    source = Path(os.path.abspath(require_file(input_path, "Input file")))
    output = check_output_path(output_path, source)
    value = "" if replacement_value == "null" else replacement_value
    kind = check_replacement(replacement, value)
    media = probe_media(source)
    if media.video is None:
        raise InvalidInput(f"{source.name} has no picture whose background could be replaced")
    if not is_available()["available"]:
        raise ProcessingError(
            "Background removal needs MediaPipe (and NumPy), which are not installed on this machine"
        )
    with atomic_output(output) as tmp:
        _render(source, tmp, kind, value, media.video.width, media.video.height, float(media.video.rate))
    return BackgroundRemovalResult(output_path=str(output))


def _frames(argv: list[str], size: int):
    """Yield raw frames of `size` bytes from an ffmpeg process writing to its stdout."""
    process = spawn(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        assert process.stdout is not None
        while len(frame := process.stdout.read(size)) == size:
            yield frame
    finally:
        process.kill()
        process.wait()


def _render(source: Path, target: Path, kind: str, value: str, width: int, height: int, fps: float) -> None:
    import mediapipe
    import numpy

    frame_bytes = width * height * 3
    decode = ffmpeg_argv(*input_args(source), "-map", "0:V:0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-")
    backgrounds: Any = None
    if kind == "blur":
        backgrounds = _frames(
            ffmpeg_argv(*input_args(source), "-map", "0:V:0", "-vf", f"gblur=sigma={BLUR_SIGMA}",
                        "-f", "rawvideo", "-pix_fmt", "rgb24", "-"),
            frame_bytes,
        )  # fmt: skip
    elif kind == "image":
        picture = run_tool(
            ffmpeg_argv(*input_args(Path(value)), "-frames:v", "1", "-vf",
                        f"scale={width}:{height}:force_original_aspect_ratio=increase,crop={width}:{height}",
                        "-f", "rawvideo", "-pix_fmt", "rgb24", "-"),
            what="Reading the background image",
        ).stdout  # fmt: skip
        still = numpy.frombuffer(picture, numpy.uint8).reshape(height, width, 3)
    else:
        still = numpy.empty((height, width, 3), numpy.uint8)
        still[:] = parse_colour(value)

    encode = ffmpeg_argv(
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-r", f"{fps:.6f}", "-i", "-",
        *input_args(source), "-map", "0:v:0", "-map", "1:a?", "-c:v", "libx264", "-preset", "veryfast",
        "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest", "-y", local_url(target),
    )  # fmt: skip
    encoder = subprocess.Popen(encode, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=limits(TOOL_MEMORY_BYTES))  # fmt: skip
    assert encoder.stdin is not None
    segmenter = mediapipe.solutions.selfie_segmentation.SelfieSegmentation(model_selection=1)
    try:
        for raw in _frames(decode, frame_bytes):
            frame = numpy.frombuffer(raw, numpy.uint8).reshape(height, width, 3)
            mask = segmenter.process(frame).segmentation_mask
            if backgrounds is not None:
                behind = numpy.frombuffer(next(backgrounds), numpy.uint8).reshape(height, width, 3)
            else:
                behind = still
            alpha = numpy.clip(mask, 0.0, 1.0)[..., None]
            encoder.stdin.write((frame * alpha + behind * (1.0 - alpha)).astype(numpy.uint8).tobytes())
    except BrokenPipeError:
        pass
    finally:
        segmenter.close()
        encoder.stdin.close()
        stderr = encoder.stderr.read().decode("utf-8", errors="replace") if encoder.stderr else ""
        status = encoder.wait()
    if status != 0:
        raise ProcessingError(f"Encoding the new background failed: {stderr_tail(stderr)}")
