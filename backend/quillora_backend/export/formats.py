"""The output formats (video, or sound only: wav, mp3, m4a) and export sizes: their encoders, which source codecs each container can
hold without re-encoding, and the frame sizes the resolution names stand for."""

from __future__ import annotations

import os
from dataclasses import dataclass

# x264 "veryfast" encodes several times faster than the default with a small size cost;
# CRF 20 looks clean for talking-head video.
X264 = ("-c:v", "libx264", "-preset", "veryfast", "-crf", "20")
# VP9 at constant quality; "good" with cpu-used 5 is many times faster than the default and
# row-mt spreads it over the cores.
VP9 = ("-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-row-mt", "1", "-deadline", "good", "-cpu-used", "5")
AAC = ("-c:a", "aac", "-b:a", "192k")
OPUS = ("-c:a", "libopus", "-b:a", "128k")
PCM = ("-c:a", "pcm_s16le")
# Podcast files: constant bit rates the directories accept, lower for a single voice channel.
MP3 = ("-c:a", "libmp3lame")
AAC_ONLY = ("-c:a", "aac")
PODCAST_BIT_RATES = ("128k", "192k")  # mono, stereo
# Margins under the promised true peak for limited sound, by encoder: measured on limited speech
# (up to 12 dB of limiting) at 128-192 kb/s, AAC, Opus and MP3 raised true peaks by up to 0.5 dB;
# PCM only by the resampling after the limiter.
LOSSY_PEAK_MARGIN_DB = 1.0
AAC_PEAK_MARGIN_DB = LOSSY_PEAK_MARGIN_DB
PCM_PEAK_MARGIN_DB = 0.5
FASTSTART = ("-movflags", "+faststart")  # the index first, so the file plays before it is loaded

_MP4_VIDEO = frozenset({"h264", "hevc", "mpeg4", "av1"})
_MP4_AUDIO = frozenset({"aac", "mp3", "alac", "ac3", "eac3", "opus", "flac"})
_PCM = frozenset({"pcm_s16le", "pcm_s24le", "pcm_s32le", "pcm_f32le", "pcm_u8"})


@dataclass(frozen=True)
class OutputFormat:
    name: str
    muxer: str
    video_codec: tuple[str, ...] | None  # None: the format holds sound only
    audio_codec: tuple[str, ...]
    muxer_options: tuple[str, ...]
    copyable_video: frozenset[str]
    copyable_audio: frozenset[str]
    sample_rates: tuple[int, ...] | None = None  # None: any rate the source has
    bit_rates: tuple[str, str] | None = None  # (mono, stereo) for `audio_codec`; None: it sets its own
    # How far below the promised true peak loudness normalisation limits, so that encoding
    # cannot lift peaks past it.
    peak_margin_db: float = LOSSY_PEAK_MARGIN_DB

    def audio_arguments(self, channels: int) -> tuple[str, ...]:
        """The encoder's arguments for sound of `channels` channels."""
        if self.bit_rates is None:
            return self.audio_codec
        return (*self.audio_codec, "-b:a", self.bit_rates[0 if channels == 1 else 1])


FORMATS: dict[str, OutputFormat] = {
    "mp4": OutputFormat("mp4", "mp4", X264, AAC, FASTSTART, _MP4_VIDEO, _MP4_AUDIO, peak_margin_db=AAC_PEAK_MARGIN_DB),
    "mov": OutputFormat(
        "mov", "mov", X264, AAC, FASTSTART, _MP4_VIDEO | {"prores", "mjpeg"}, _MP4_AUDIO | _PCM,
        peak_margin_db=AAC_PEAK_MARGIN_DB,
    ),  # fmt: skip
    "webm": OutputFormat(
        "webm", "webm", VP9, OPUS, (), frozenset({"vp8", "vp9", "av1"}), frozenset({"opus", "vorbis"}), (48000,),
        peak_margin_db=LOSSY_PEAK_MARGIN_DB,
    ),  # fmt: skip
    # Matroska holds nearly anything, so a fast export copies most recordings into it.
    "mkv": OutputFormat(
        "mkv", "matroska", X264, AAC, (),
        _MP4_VIDEO | {"vp8", "vp9", "mjpeg", "prores", "ffv1", "mpeg2video", "theora"},
        _MP4_AUDIO | _PCM | {"vorbis"}, peak_margin_db=AAC_PEAK_MARGIN_DB,
    ),  # fmt: skip
    "wav": OutputFormat("wav", "wav", None, PCM, (), frozenset(), _PCM, peak_margin_db=PCM_PEAK_MARGIN_DB),
    "mp3": OutputFormat(
        "mp3", "mp3", None, MP3, (), frozenset(), frozenset({"mp3"}), bit_rates=PODCAST_BIT_RATES,
        peak_margin_db=LOSSY_PEAK_MARGIN_DB,
    ),  # fmt: skip
    "m4a": OutputFormat(
        "m4a", "ipod", None, AAC_ONLY, FASTSTART, frozenset(), frozenset({"aac", "alac"}), bit_rates=PODCAST_BIT_RATES,
        peak_margin_db=AAC_PEAK_MARGIN_DB,
    ),  # fmt: skip
}
FORMAT_ALIASES = {"matroska": "mkv"}
FALLBACK_FORMAT = "mp4"

# Export sizes by the length of the frame's shorter side, so a portrait recording stays
# portrait: "1080p" is 1920x1080 for landscape and 1080x1920 for portrait.
RESOLUTIONS: dict[str, int] = {"720p": 720, "1080p": 1080, "4k": 2160}
RESOLUTION_ALIASES = {"2160p": "4k"}
# Names that ask for the source's own frame size.
SOURCE_SIZE = ("", "original", "source")

# Sample rates kept as they are; anything else is resampled to 48 kHz.
COMMON_SAMPLE_RATES = (8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000)
DEFAULT_SAMPLE_RATE = 48000


def format_name(text: str, output_path: str) -> str:
    """The format a name stands for ("MP4", ".mov", "matroska"); an empty name takes the
    output's extension, or mp4 when that is none of the formats. ValueError: unknown name."""
    key = text.strip().lower().lstrip(".")
    if not key:
        extension = os.path.splitext(output_path)[1].lower().lstrip(".")
        key = FORMAT_ALIASES.get(extension, extension)
        return key if key in FORMATS else FALLBACK_FORMAT
    key = FORMAT_ALIASES.get(key, key)
    if key not in FORMATS:
        raise ValueError(f"must be one of {', '.join(FORMATS)}, not {text!r}")
    return key


def resolution_name(text: str) -> str | None:
    """The resolution a name stands for; None for the source's own frame size.
    ValueError: unknown name."""
    key = text.strip().lower()
    if key in SOURCE_SIZE:
        return None
    key = RESOLUTION_ALIASES.get(key, key)
    if key not in RESOLUTIONS:
        raise ValueError(f"must be one of {', '.join(RESOLUTIONS)} or original, not {text!r}")
    return key


def output_sample_rate(fmt: OutputFormat, source_rate: int) -> int:
    allowed = fmt.sample_rates or COMMON_SAMPLE_RATES
    if source_rate in allowed:
        return source_rate
    return DEFAULT_SAMPLE_RATE if DEFAULT_SAMPLE_RATE in allowed else allowed[0]
