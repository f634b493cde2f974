"""Pure builders of the ffmpeg command lines and filter graphs used by exports.

Nothing here runs a process, so the plans are tested as text.
"""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path

from .errors import ProcessingError
from .keep_segments import KeepSegment

_X264 = ("-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p")
# VP9 at constant quality; "good" with cpu-used 4 is several times faster than the
# default and still looks clean at talking-head bitrates.
_VP9 = (
    "-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-row-mt", "1",
    "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p",
)  # fmt: skip
_AAC = ("-c:a", "aac", "-b:a", "192k")


@dataclass(frozen=True)
class OutputFormat:
    name: str
    muxer: str
    video_codec: tuple[str, ...] | None  # None: the format holds audio only
    audio_codec: tuple[str, ...]
    muxer_options: tuple[str, ...] = ()


FORMATS: dict[str, OutputFormat] = {
    "mp4": OutputFormat("mp4", "mp4", _X264, _AAC, ("-movflags", "+faststart")),
    "mov": OutputFormat("mov", "mov", _X264, _AAC, ("-movflags", "+faststart")),
    "mkv": OutputFormat("mkv", "matroska", _X264, _AAC),
    "webm": OutputFormat("webm", "webm", _VP9, ("-c:a", "libopus", "-b:a", "128k")),
    "wav": OutputFormat("wav", "wav", None, ("-c:a", "pcm_s16le")),
}

# Export sizes by the length of the frame's shorter side, so portrait video keeps its
# orientation: "1080p" gives 1920x1080 for landscape and 1080x1920 for portrait.
RESOLUTIONS: dict[str, int] = {"720p": 720, "1080p": 1080, "4k": 2160, "2160p": 2160}
KEEP_SIZE = ("", "original", "source")


def choose_format(format_hint: str, output: Path) -> OutputFormat:
    """The output format from the hint, or from the output's extension when no hint is given."""
    key = format_hint.strip().lower().lstrip(".") or output.suffix.lower().lstrip(".")
    if key == "matroska":
        key = "mkv"
    if key not in FORMATS:
        shown = format_hint or output.suffix or "(none)"
        raise ProcessingError(
            f'Unsupported export format "{shown}"; choose one of: {", ".join(FORMATS)}'
        )
    return FORMATS[key]


def scale_filter(resolution: str, width: int, height: int) -> str:
    """A scale filter that keeps the aspect ratio and gives even sizes (needed by yuv420p)."""
    key = resolution.strip().lower()
    if key in KEEP_SIZE:
        return "scale=trunc(iw/2)*2:trunc(ih/2)*2"
    if key not in RESOLUTIONS:
        raise ProcessingError(
            f'Unsupported resolution "{resolution}"; choose one of: {", ".join(RESOLUTIONS)}'
        )
    short_side = RESOLUTIONS[key]
    if width and height and height > width:
        return f"scale={short_side}:-2"
    return f"scale=-2:{short_side}"


def _t(seconds: float) -> str:
    return f"{seconds:.6f}"


def reencode_filter_graph(
    segments: list[KeepSegment],
    *,
    video_input: str | None,
    audio_input: str | None,
    scale: str | None,
    subtitle_file: str | None = None,
) -> str:
    """A filter graph that cuts the keep segments out and joins them, frame- and sample-exact.

    The inputs are filtergraph labels such as "0:v:0"; the outputs are [vout] and [aout].
    Subtitles are burnt in before the cut, because captions are timed on the source.
    """
    if video_input is None and audio_input is None:
        raise ProcessingError("The media has no stream to export")
    n = len(segments)
    chains: list[str] = []
    if video_input is not None:
        pre = f"subtitles=filename={subtitle_file}," if subtitle_file else ""
        outs = "".join(f"[vs{i}]" for i in range(n))
        chains.append(f"[{video_input}]{pre}split={n}{outs}")
        chains += [
            f"[vs{i}]trim=start={_t(s.start)}:end={_t(s.end)},setpts=PTS-STARTPTS[v{i}]"
            for i, s in enumerate(segments)
        ]
    if audio_input is not None:
        outs = "".join(f"[as{i}]" for i in range(n))
        chains.append(f"[{audio_input}]asplit={n}{outs}")
        chains += [
            f"[as{i}]atrim=start={_t(s.start)}:end={_t(s.end)},asetpts=PTS-STARTPTS[a{i}]"
            for i, s in enumerate(segments)
        ]
    pads = "".join(
        (f"[v{i}]" if video_input is not None else "")
        + (f"[a{i}]" if audio_input is not None else "")
        for i in range(n)
    )
    v, a = int(video_input is not None), int(audio_input is not None)
    joined = ("[vcat]" if v else "") + ("[aout]" if a else "")
    chains.append(f"{pads}concat=n={n}:v={v}:a={a}{joined}")
    if v:
        chains.append(f"[vcat]{scale + ',' if scale else ''}setsar=1,format=yuv420p[vout]")
    return ";\n".join(chains) + "\n"


def concat_list(source: Path, segments: list[KeepSegment]) -> str:
    """An ffconcat script that reads the keep segments of one file in order."""
    if "\n" in str(source) or "\r" in str(source):
        raise ProcessingError("A fast export cannot read a file whose path holds a line break")
    quoted = "'" + ("file:" + str(source)).replace("'", "'\\''") + "'"
    lines = ["ffconcat version 1.0"]
    for s in segments:
        lines += [f"file {quoted}", f"inpoint {_t(s.start)}", f"outpoint {_t(s.end)}"]
    return "\n".join(lines) + "\n"
