"""Output formats: their encoders, and which source codecs they can hold without re-encoding."""

from __future__ import annotations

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


FORMATS: dict[str, OutputFormat] = {
    "mp4": OutputFormat("mp4", "mp4", X264, AAC, ("-movflags", "+faststart"), _MP4_VIDEO, _MP4_AUDIO),
    "mov": OutputFormat(
        "mov", "mov", X264, AAC, ("-movflags", "+faststart"),
        _MP4_VIDEO | {"prores", "mjpeg"}, _MP4_AUDIO | _PCM,
    ),  # fmt: skip
    "webm": OutputFormat(
        "webm", "webm", VP9, OPUS, (), frozenset({"vp8", "vp9", "av1"}), frozenset({"opus", "vorbis"}), (48000,)
    ),
    "wav": OutputFormat("wav", "wav", None, PCM, (), frozenset(), _PCM),
}

# Sample rates kept as they are; anything else is resampled to 48 kHz.
COMMON_SAMPLE_RATES = (8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000)
DEFAULT_SAMPLE_RATE = 48000


def output_sample_rate(fmt: OutputFormat, source_rate: int) -> int:
    allowed = fmt.sample_rates or COMMON_SAMPLE_RATES
    if source_rate in allowed:
        return source_rate
    return DEFAULT_SAMPLE_RATE if DEFAULT_SAMPLE_RATE in allowed else allowed[0]
