"""What the output holds: picture or not, frame size and rate, sample rate and channels."""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass
from fractions import Fraction

from ..errors import FieldError
from ..media_info import MediaFacts
from .formats import DEFAULT_SAMPLE_RATE, FORMATS, RESOLUTIONS, OutputFormat, output_sample_rate
from .request import ExportRequest, Span

# A keep segment reaching this close to both ends of the media keeps the whole file.
WHOLE_FILE_TOLERANCE_S = 0.05


@dataclass(frozen=True)
class Layout:
    format: OutputFormat
    video: bool
    audio: bool
    width: int
    height: int
    rate: Fraction | None  # None: no picture
    sample_rate: int
    channels: int

    @property
    def channel_layout(self) -> str:
        return "mono" if self.channels == 1 else "stereo"


def _even(value: float) -> int:
    return max(2, int(value / 2 + 0.5) * 2)


def frame_size(resolution: str | None, width: int, height: int) -> tuple[int, int]:
    """The output frame for a source of `width` x `height`, aspect ratio kept, sizes even."""
    if resolution is None:
        return _even(width), _even(height)
    short = RESOLUTIONS[resolution]
    if width >= height:
        return _even(short * width / height), short
    return short, _even(short * height / width)


def decide_layout(
    request: ExportRequest, main: MediaFacts, clips: Sequence[MediaFacts], music: MediaFacts | None
) -> Layout:
    fmt = FORMATS[request.format]
    video = main.video is not None and fmt.video_codec is not None
    sounds = [m.audio for m in (main, *clips, music) if m is not None and m.audio is not None]
    if not video and not sounds:
        if main.video is not None:
            raise FieldError("format", f"a {fmt.name} file holds sound only, and the recording has none")
        raise FieldError("input_path", "the file has neither picture nor sound to export")
    width = height = 0
    if video:
        assert main.video is not None
        if main.video.width <= 0 or main.video.height <= 0:
            raise FieldError("input_path", "the picture's frame size cannot be read")
        # The resolution list is hidden in fast mode: a fast export that has to re-encode
        # (because of cuts) keeps the source's frame size rather than the hidden choice.
        resolution = None if request.mode == "fast" else request.resolution
        width, height = frame_size(resolution, main.video.width, main.video.height)
    # The recording's own rate when it has sound; otherwise the usual video rate, whatever
    # the clips or the music use.
    source_rate = main.audio.sample_rate if main.audio else DEFAULT_SAMPLE_RATE
    return Layout(
        format=fmt,
        video=video,
        audio=bool(sounds),
        width=width,
        height=height,
        rate=main.video.rate if video and main.video else None,
        sample_rate=output_sample_rate(fmt, source_rate),
        channels=min(2, max((s.channels for s in sounds), default=1)) or 1,
    )


def clip_to_media(segments: Sequence[Span], duration: float) -> tuple[Span, ...]:
    """The keep segments cut back to the media's length (the player may report a slightly
    longer one); refused when nothing of the media is left."""
    if duration <= 0:
        return tuple(segments)
    clipped = tuple(Span(s.start, min(s.end, duration)) for s in segments if s.start < duration)
    if not clipped:
        raise FieldError("keep_segments", f"every segment starts after the end of the recording ({duration:g} s)")
    return clipped


def keeps_whole_file(request: ExportRequest, main: MediaFacts) -> bool:
    if len(request.keep_segments) != 1 or main.duration <= 0:
        return False
    tolerance = WHOLE_FILE_TOLERANCE_S
    if main.video is not None:
        tolerance = max(tolerance, float(1 / main.video.rate))
    only = request.keep_segments[0]
    return only.start <= tolerance and only.end >= main.duration - tolerance


def can_stream_copy(request: ExportRequest, main: MediaFacts) -> bool:
    """A fast export copies the streams when it keeps the whole file and changes nothing.

    Sidecar captions do not touch the media, so they allow a copy; the resolution does not
    apply to a copy. Streams the chosen container cannot hold are re-encoded instead.
    """
    if request.mode != "fast" or request.has_effects or not keeps_whole_file(request, main):
        return False
    fmt = FORMATS[request.format]
    if main.video is not None and fmt.video_codec is not None and main.video.codec not in fmt.copyable_video:
        return False
    if main.audio is not None and main.audio.codec not in fmt.copyable_audio:
        return False
    return main.audio is not None or (main.video is not None and fmt.video_codec is not None)
