"""Decoding media to the 16 kHz mono PCM that recognisers read, and finding its pauses."""

from __future__ import annotations

import re
import wave
from dataclasses import dataclass
from pathlib import Path
from typing import BinaryIO

from ..errors import InvalidInput, ProcessingError
from ..media_info import probe_media, require_file
from ..tools import MAX_MEDIA_SECONDS, ffmpeg_argv, input_args, local_url, run_tool, tool_timeout

SAMPLE_RATE = 16_000
# Speech pauses: quieter than -35 dBFS for at least 0.3 s. Quiet enough to skip breaths
# and room tone in ordinary recordings, short enough to catch the gap between sentences.
PAUSE_NOISE_DB = -35
PAUSE_MIN_SECONDS = 0.3

_SILENCE_START = re.compile(r"silence_start:\s*(-?[0-9.]+)")
_SILENCE_END = re.compile(r"silence_end:\s*(-?[0-9.]+)")


@dataclass(frozen=True)
class Pause:
    start: float
    end: float


@dataclass(frozen=True)
class DecodedAudio:
    # The WAV file, open and already unlinked: its space goes back to the disk when the
    # process ends, however it ends (a cancelled transcription is killed if it does not stop).
    wav_file: BinaryIO
    duration: float
    pauses: list[Pause]

    def read(self, start: float, end: float) -> bytes:
        """The raw samples between two times of the decoded stretch."""
        self.wav_file.seek(0)
        with wave.open(self.wav_file, "rb") as wav:
            total = wav.getnframes()
            first = min(total, max(0, int(start * SAMPLE_RATE)))
            last = min(total, max(first, int(end * SAMPLE_RATE)))
            wav.setpos(first)
            return wav.readframes(last - first)

    def close(self) -> None:
        self.wav_file.close()


def parse_silencedetect(log: str, duration: float) -> list[Pause]:
    """Pauses from the silencedetect lines of an ffmpeg log; a pause still open at the end
    of the stream runs to `duration`."""
    pauses: list[Pause] = []
    open_start: float | None = None
    for line in log.splitlines():
        if (found := _SILENCE_START.search(line)) is not None:
            open_start = max(0.0, float(found.group(1)))
        elif (found := _SILENCE_END.search(line)) is not None and open_start is not None:
            pauses.append(Pause(open_start, float(found.group(1))))
            open_start = None
    if open_start is not None and open_start < duration:
        pauses.append(Pause(open_start, duration))
    return pauses


def decode_for_recognition(
    path: str | Path,
    work_dir: Path,
    start: float | None = None,
    end: float | None = None,
) -> DecodedAudio:
    """Decode the first audio stream (or the stretch start–end of it) to 16 kHz mono s16.

    The samples go to a WAV file in `work_dir`, so long recordings are read chunk by chunk
    rather than held in memory. The caller closes the result.
    The pauses are found in the same ffmpeg pass. Times in the result are relative to
    `start`.
    """
    file = require_file(path)
    media = probe_media(file)
    if media.audio is None:
        raise InvalidInput(f"{file} has no audio stream to transcribe")
    wav_path = work_dir / "speech.wav"
    window: list[str] = []
    if start is not None:
        window += ["-ss", f"{start:.6f}"]
    if end is not None:
        window += ["-to", f"{end:.6f}"]
    # Never more than a day of sound, whatever the header or the window says.
    length = min(MAX_MEDIA_SECONDS, (end if end is not None else MAX_MEDIA_SECONDS) - (start or 0.0))
    argv = ffmpeg_argv(
        *window,
        *input_args(file), "-t", f"{length:.6f}", "-fs", str(int(length * SAMPLE_RATE * 2) + 4096),
        "-map", "0:a:0", "-vn", "-ac", "1", "-ar", str(SAMPLE_RATE),
        "-af", f"silencedetect=noise={PAUSE_NOISE_DB}dB:d={PAUSE_MIN_SECONDS}",
        "-c:a", "pcm_s16le", "-f", "wav", "-y", local_url(wav_path),
        loglevel="info",  # silencedetect reports at the info level
    )  # fmt: skip
    done = run_tool(argv, what=f"Decoding the audio of {file}", timeout=tool_timeout(min(media.duration, length)))
    wav_file = open(wav_path, "rb")  # noqa: SIM115 - DecodedAudio owns it
    wav_path.unlink()
    try:
        with wave.open(wav_file, "rb") as wav:
            duration = wav.getnframes() / SAMPLE_RATE
    except (wave.Error, EOFError) as exc:
        wav_file.close()
        raise ProcessingError(f"The decoded audio of {file} could not be read: {exc}") from exc
    log = done.stderr.decode("utf-8", errors="replace")
    return DecodedAudio(wav_file, duration, parse_silencedetect(log, duration))
