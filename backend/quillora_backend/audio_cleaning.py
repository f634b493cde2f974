"""Speech cleaning: DeepFilterNet when it is importable, otherwise an ffmpeg filter chain."""

from __future__ import annotations

import importlib
import os
from pathlib import Path
from typing import TypedDict

from .atomic import atomic_output, check_output_path, work_folder
from .errors import InvalidInput
from .media_info import probe_media, require_file
from .tools import ffmpeg_argv, input_args, local_url, run_tool, tool_timeout

# The ffmpeg chain, in order:
#  - highpass 80 Hz: rumble, handling noise and mains hum lie below the voice's fundamental;
#  - afftdn: spectral noise reduction by up to 20 dB of a floor near -45 dBFS (on pink noise
#    under synthetic speech this took the pauses from -45 to -56 dBFS and left speech as is;
#    floor tracking, tn=1, measured about 6 dB worse);
#  - agate: a gentle downward expander (at most -12 dB) for what is left in the pauses;
#  - acompressor: 3:1 above -20 dBFS evens out loud and soft passages;
#  - alimiter: keeps the peaks below full scale after the compressor's make-up gain.
SPEECH_CLEANING_CHAIN = (
    "highpass=f=80,"
    "afftdn=nr=20:nf=-45,"
    "agate=threshold=0.02:ratio=2:range=0.25:attack=5:release=250,"
    "acompressor=threshold=0.1:ratio=3:attack=15:release=250:makeup=1.5,"
    "alimiter=limit=0.95:level=disabled"
)

# Containers that can carry the picture along with the cleaned sound.
VIDEO_CONTAINERS = (".mp4", ".mov", ".mkv", ".webm", ".m4v")
AUDIO_CONTAINERS = (".wav", ".flac", ".mp3", ".m4a", ".aac", ".ogg", ".opus")


class CleanAudioResult(TypedDict):
    output_path: str


class DeepFilterStatus(TypedDict):
    available: bool


def is_deepfilter_available() -> DeepFilterStatus:
    try:
        importlib.import_module("df.enhance")
    except Exception:  # noqa: BLE001 - a broken install is as unavailable as a missing one
        return DeepFilterStatus(available=False)
    return DeepFilterStatus(available=True)


def clean_audio(input_path: str, output_path: str) -> CleanAudioResult:
    source = Path(os.path.abspath(require_file(input_path, "Input file")))
    output = check_output_path(output_path, source)
    suffix = output.suffix.lower()
    if suffix not in VIDEO_CONTAINERS + AUDIO_CONTAINERS:
        raise InvalidInput(
            f"Unsupported output type {output.suffix or '(none)'}; use one of"
            f" {', '.join(AUDIO_CONTAINERS + VIDEO_CONTAINERS)}"
        )
    media = probe_media(source)
    if media.audio is None:
        raise InvalidInput(f"{source.name} has no audio to clean")
    keep_picture = media.video is not None and suffix in VIDEO_CONTAINERS
    with atomic_output(output) as tmp:
        if is_deepfilter_available()["available"]:
            _clean_with_deepfilter(source, tmp, keep_picture)
        else:
            run_tool(ffmpeg_cleaning_argv(source, tmp, keep_picture), what="Audio cleaning",
                     timeout=tool_timeout(media.duration))  # fmt: skip
    return CleanAudioResult(output_path=str(output))


def ffmpeg_cleaning_argv(source: Path, target: Path, keep_picture: bool) -> list[str]:
    argv = ffmpeg_argv(*input_args(source), "-map", "0:a:0", "-af", SPEECH_CLEANING_CHAIN)
    if keep_picture:
        argv += ["-map", "0:V:0?", "-c:v", "copy"]
    if target.suffix.lower() == ".wav":
        argv += ["-c:a", "pcm_s16le"]
    return [*argv, "-y", local_url(target)]


def _clean_with_deepfilter(source: Path, target: Path, keep_picture: bool) -> None:
    """DeepFilterNet on the sound at its model's rate, then muxed back with ffmpeg."""
    from df.enhance import enhance, init_df, load_audio, save_audio

    with work_folder("quillora-clean-") as work:
        plain = work / "input.wav"
        cleaned = work / "cleaned.wav"
        model, state, _ = init_df()
        run_tool(
            ffmpeg_argv(*input_args(source), "-map", "0:a:0", "-ar", str(state.sr()),
                        "-c:a", "pcm_s16le", "-y", local_url(plain)),
            what="Preparing audio for DeepFilterNet",
        )  # fmt: skip
        audio, _ = load_audio(str(plain), sr=state.sr())
        save_audio(str(cleaned), enhance(model, state, audio), state.sr())
        argv = ffmpeg_argv("-i", local_url(cleaned))
        if keep_picture:
            argv += [*input_args(source), "-map", "0:a:0", "-map", "1:V:0?", "-c:v", "copy"]
        if target.suffix.lower() == ".wav":
            argv += ["-c:a", "pcm_s16le"]
        run_tool([*argv, "-y", local_url(target)], what="Writing the cleaned audio")
