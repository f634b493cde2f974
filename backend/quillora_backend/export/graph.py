"""The ffmpeg command lines of an export, built as data and tested without running ffmpeg.

One filter graph does the whole edit. The source is decoded once; the picture is brought to
a constant frame rate, then split into one branch per piece of the timeline (`timeline.py`,
branches grouped as `cutting.py` explains), each trimmed to its exact number of frames and
samples and joined by `concat`. Effects that are drawn on the source's time axis (mute,
gain, speed) are applied before the cut; effects of the whole output (frame size, zoom,
enhancement, music, loudness, burnt-in captions) after it, where they only process what is
kept.

Helper files (gain curves, captions) are read from the work folder by plain names, with the
work folder as ffmpeg's working directory, so no user path is ever spliced into the graph.
User paths only appear as `file:` input URLs.
"""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass, field, replace

from ..tools import local_url
from .cutting import (
    exact_frames,
    exact_samples,
    fades,
    picture_cut_chains,
    rate_text,
    sound_cut_chains,
)
from .envelope import CONTROL_RATE, SPEECH_MIN_PAUSE_S, SPEECH_THRESHOLD_DB
from ..errors import FieldError
from ..media_info import MediaFacts
from .layout import Layout
from .request import ExportRequest, Music
from .timeline import Clock, Timeline, build_timeline

# "Enhance audio": rumble removed, broadband noise reduced (tracking the noise floor), speech
# presence lifted around 3 kHz and levels evened out by a gentle compressor.
ENHANCE_CHAIN = (
    "highpass=f=80",
    "afftdn=nr=12:nf=-40:tn=1",
    "equalizer=f=3000:t=q:w=1:g=3",
    "acompressor=threshold=0.125:ratio=3:attack=5:release=120:makeup=1.5",
)
# Loudness normalisation keeps true peaks at or below this level. It aims this much lower,
# as resampling back from loudnorm's 192 kHz and lossy encoding raise peaks a little.
TRUE_PEAK_DB = -1.0
TRUE_PEAK_HEADROOM_DB = 0.5
DEFAULT_LOUDNESS_RANGE = 11.0
# loudnorm's dynamic mode looks 3 s ahead and leaves shorter sound far too quiet.
LOUDNORM_LOOKAHEAD_S = 3.0
# A sample-peak limiter lets inter-sample peaks through; this margin keeps them under the limit.
SHORT_LIMITER_MARGIN_DB = 1.0
# Burnt-in captions: libass sizes are in units of a 288-line frame, so these scale with the
# output: the text is about 6 % of the frame's height, white with a dark outline.
CAPTION_STYLE = (
    "FontName=DejaVu Sans,FontSize=16,PrimaryColour=&H00FFFFFF,OutlineColour=&H00000000,"
    "BorderStyle=1,Outline=1.2,Shadow=0,MarginV=18"
)


@dataclass(frozen=True)
class WorkFiles:
    """Names of helper files inside the work folder."""

    zone_curve: str = "zones.f32"
    ducking_curve: str = "ducking.f32"
    captions: str = "captions.srt"

    @staticmethod
    def source_subtitles(extension: str) -> str:
        """The copy of a caption file timed on the source; libass reads the format from the
        extension."""
        return "source_subtitles" + extension.lower()


@dataclass(frozen=True)
class LoudnessStats:
    """What loudnorm measured in the first pass, fed back for a linear second pass."""

    input_i: float
    input_tp: float
    input_lra: float
    input_thresh: float
    target_offset: float


@dataclass(frozen=True)
class RenderSources:
    """Everything the graph is built from besides the request and the layout."""

    main: MediaFacts
    clips: tuple[MediaFacts, ...] = ()
    music: MediaFacts | None = None
    # A file whose picture replaces the main recording's (background replaced beforehand).
    picture_override: str | None = None
    burn_captions: bool = False
    source_subtitles: str | None = None  # work-folder name of a caption file timed on the source
    speech: tuple[tuple[float, float], ...] | None = None  # None: not yet detected
    loudness: LoudnessStats | None = None  # None: not yet measured


@dataclass
class Plan:
    """An ffmpeg run: input arguments, the filter graph, and what is written where."""

    inputs: list[str]
    graph: str
    outputs: list[str]
    duration: float  # length of what the run writes, for progress

    def argv(self, graph_file: str, target: str, *, loglevel: str = "error") -> list[str]:
        graph = ["-filter_complex_script", graph_file] if self.graph else []
        return [
            "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", loglevel,
            "-progress", "pipe:1", *self.inputs, *graph, *self.outputs, target,
        ]  # fmt: skip


@dataclass
class _Graph:
    layout: Layout
    inputs: list[str] = field(default_factory=list)
    chains: list[str] = field(default_factory=list)
    count: int = 0

    def add_input(self, *args: str) -> int:
        self.inputs.extend(args)
        self.count += 1
        return self.count - 1

    def add(self, chain: str) -> None:
        self.chains.append(chain)

    def audio_format(self) -> str:
        lay = self.layout
        return f"aformat=sample_fmts=fltp:sample_rates={lay.sample_rate}:channel_layouts={lay.channel_layout}"

    def curve_input(self, name: str, label: str) -> None:
        """A gain curve file as a stream shaped like the sound it multiplies."""
        index = self.add_input("-f", "f32le", "-ar", str(CONTROL_RATE), "-ac", "1", "-i", name)
        widen = ",pan=stereo|c0=c0|c1=c0" if self.layout.channels == 2 else ""
        self.add(f"[{index}:a]aresample={self.layout.sample_rate},"
                 f"aformat=sample_fmts=fltp:channel_layouts=mono{widen}[{label}]")  # fmt: skip

    def silence(self, samples: int, label: str) -> None:
        lay = self.layout
        self.add(f"anullsrc=r={lay.sample_rate}:cl={lay.channel_layout},atrim=end_sample={samples}[{label}]")

    def text(self) -> str:
        return ";\n".join(self.chains) + "\n"


def _main_audio_source(g: _Graph, request: ExportRequest, main: MediaFacts, with_zones: bool) -> str:
    """The recording's sound with the source-time effects applied; returns its label."""
    assert main.audio is not None
    lay = g.layout
    steps = [f"aresample={lay.sample_rate}:async=1:first_pts=0", g.audio_format()]
    if request.global_gain_db:
        steps.append(f"volume={request.global_gain_db:.6g}dB")
    g.add(f"[0:{main.audio.index}]{','.join(steps)}[asrc]")
    if not with_zones:
        return "asrc"
    g.curve_input(WorkFiles.zone_curve, "zcurve")
    g.add("[asrc][zcurve]amultiply[azoned]")
    return "azoned"


def _main_part(g: _Graph, request: ExportRequest, sources: RenderSources, timeline: Timeline) -> tuple[str, str]:
    """The kept pieces of the recording, joined; returns the picture and sound labels."""
    lay, main = g.layout, sources.main
    pieces = timeline.pieces
    n = len(pieces)
    if lay.video:
        assert main.video is not None and lay.rate is not None
        source = "1:v:0" if sources.picture_override else f"0:{main.video.index}"
        burn = ""
        if sources.source_subtitles:
            # Timed on the source, so burnt in before the cut.
            burn = f",subtitles=filename={sources.source_subtitles}{_style_for(sources.source_subtitles)}"
        g.add(f"[{source}]fps=fps={rate_text(lay.rate)}:start_time=0{burn}[vcfr]")
        g.chains += picture_cut_chains("vcfr", pieces, lay.rate)
    if lay.audio:
        if main.audio is not None:
            with_zones = bool(request.mute_ranges or request.gain_ranges)
            source = _main_audio_source(g, request, main, with_zones)
            g.chains += sound_cut_chains(source, pieces, lay.sample_rate)
        else:
            for i, piece in enumerate(pieces):
                g.silence(piece.samples, f"pa{i}")
    pads = "".join((f"[pv{i}]" if lay.video else "") + (f"[pa{i}]" if lay.audio else "") for i in range(n))
    g.add(f"{pads}concat=n={n}:v={int(lay.video)}:a={int(lay.audio)}"
          + ("[mv]" if lay.video else "") + ("[ma]" if lay.audio else ""))  # fmt: skip
    video_label = audio_label = ""
    if lay.video:
        g.add(f"[mv]{_picture_finish(request, lay)}[mvs]")
        video_label = "mvs"
    if lay.audio:
        audio_label = "ma"
        if request.enhance_audio:
            g.add(f"[ma]{','.join(ENHANCE_CHAIN)}[mae]")
            audio_label = "mae"
    return video_label, audio_label


def _style_for(name: str) -> str:
    """Our caption look for formats without styles of their own; ASS files keep theirs."""
    return "" if name.endswith((".ass", ".ssa")) else f":force_style='{CAPTION_STYLE}'"


def _picture_finish(request: ExportRequest, lay: Layout) -> str:
    """Zoom, frame size and pixel format of the recording's picture."""
    steps = []
    zoom = request.zoom
    if zoom is not None:
        # The crop window is 1/factor of the frame; pan -1..1 moves it from edge to edge.
        steps.append(
            f"crop=w=iw/{zoom.factor:.6g}:h=ih/{zoom.factor:.6g}"
            f":x=(iw-ow)*{(1 + zoom.pan_x) / 2:.6g}:y=(ih-oh)*{(1 + zoom.pan_y) / 2:.6g}"
        )
    return ",".join(steps + [f"scale=w={lay.width}:h={lay.height}", "setsar=1", "format=yuv420p"])


def _clip_parts(g: _Graph, clips: Sequence[MediaFacts], clock: Clock, first_input: int) -> list[tuple[str, str]]:
    """Each appended clip fitted to the output's frame and sound; returns their labels."""
    lay = g.layout
    parts = []
    for j, clip in enumerate(clips):
        frames, samples = clock.advance(clip.duration)
        if samples <= 0 or (lay.video and frames <= 0):
            continue
        index = first_input + j
        video_label = audio_label = ""
        if lay.video:
            assert lay.rate is not None
            video_label = f"cv{j}"
            fit = (
                f"scale=w={lay.width}:h={lay.height}:force_original_aspect_ratio=decrease:force_divisible_by=2,"
                f"pad=w={lay.width}:h={lay.height}:x=(ow-iw)/2:y=(oh-ih)/2,setsar=1,format=yuv420p"
            )
            if clip.video is not None:
                g.add(f"[{index}:{clip.video.index}]fps=fps={rate_text(lay.rate)}:start_time=0,{fit},"
                      f"{exact_frames(frames)}[{video_label}]")  # fmt: skip
            else:
                g.add(f"color=c=black:s={lay.width}x{lay.height}:r={rate_text(lay.rate)},setsar=1,"
                      f"format=yuv420p,trim=end_frame={frames}[{video_label}]")  # fmt: skip
        if lay.audio:
            audio_label = f"ca{j}"
            if clip.audio is not None:
                g.add(f"[{index}:{clip.audio.index}]aresample={lay.sample_rate}:async=1:first_pts=0,"
                      f"{g.audio_format()},{exact_samples(samples)}"
                      f"{fades(samples, lay.sample_rate, True, True)}[{audio_label}]")  # fmt: skip
            else:
                g.silence(samples, audio_label)
        parts.append((video_label, audio_label))
    return parts


def _join(g: _Graph, main_labels: tuple[str, str], clip_labels: list[tuple[str, str]]) -> tuple[str, str]:
    if not clip_labels:
        return main_labels
    lay = g.layout
    pads = "".join(f"[{v}]" * lay.video + f"[{a}]" * lay.audio for v, a in [main_labels, *clip_labels])
    g.add(f"{pads}concat=n={1 + len(clip_labels)}:v={int(lay.video)}:a={int(lay.audio)}"
          + ("[jv]" if lay.video else "") + ("[ja]" if lay.audio else ""))  # fmt: skip
    return ("jv" if lay.video else ""), ("ja" if lay.audio else "")


def _music(g: _Graph, music: MediaFacts, settings: Music, total_samples: int, speech_label: str, duck: bool) -> str:
    assert music.audio is not None
    index = g.add_input("-stream_loop", "-1", "-i", local_url(music.path))
    lay = g.layout
    g.add(f"[{index}:{music.audio.index}]aresample={lay.sample_rate},{g.audio_format()},"
          f"asetpts=N/SR/TB,volume={settings.volume_db:.6g}dB,atrim=end_sample={total_samples}[mus]")  # fmt: skip
    music_label = "mus"
    if duck:
        g.curve_input(WorkFiles.ducking_curve, "dcurve")
        g.add("[mus][dcurve]amultiply[musd]")
        music_label = "musd"
    g.add(f"[{speech_label}][{music_label}]amix=inputs=2:duration=first:dropout_transition=0:normalize=0[mixed]")
    return "mixed"


def _loudness_measure(request: ExportRequest) -> str:
    peak_limit = TRUE_PEAK_DB - TRUE_PEAK_HEADROOM_DB
    target = f"I={request.normalize_target_lufs:g}:TP={peak_limit:g}:LRA={DEFAULT_LOUDNESS_RANGE:g}"
    return f"loudnorm={target}:print_format=json"


def loudness_correction(request: ExportRequest, stats: LoudnessStats, duration: float) -> str:
    """The filters that bring the measured sound to the target loudness, true peaks kept low.

    When the peaks leave room, one exact gain does it. Otherwise loudnorm's dynamic mode
    (fed the first pass's offset) follows the level while limiting true peaks; it needs a
    few seconds of sound to look ahead, so a shorter export gets the gain and a peak
    limiter with a safety margin for inter-sample peaks instead.
    """
    gain = request.normalize_target_lufs - stats.input_i
    peak_limit = TRUE_PEAK_DB - TRUE_PEAK_HEADROOM_DB
    if stats.input_tp + gain <= peak_limit:
        return f"volume={gain:.3f}dB"
    if duration >= LOUDNORM_LOOKAHEAD_S:
        return (
            f"loudnorm=I={request.normalize_target_lufs:g}:TP={peak_limit:g}:LRA={DEFAULT_LOUDNESS_RANGE:g}"
            f":measured_I={stats.input_i:g}:measured_TP={stats.input_tp:g}:measured_LRA={stats.input_lra:g}"
            f":measured_thresh={stats.input_thresh:g}:offset={stats.target_offset:g}:linear=false"
        )
    limit = 10 ** ((TRUE_PEAK_DB - SHORT_LIMITER_MARGIN_DB) / 20)
    return f"volume={gain:.3f}dB,alimiter=limit={limit:.4f}:level=false:attack=1:release=50"


def build_plan(request: ExportRequest, layout: Layout, sources: RenderSources, *, stage: str = "render") -> Plan:
    """The ffmpeg run of one stage of an export.

    "speech" measures where speech is heard (for ducking the music), "loudness" measures the
    finished sound (for two-pass normalisation); both write nothing. "render" writes the file.
    """
    if stage not in ("speech", "loudness", "render"):
        raise ValueError(f"unknown stage {stage}")
    # Analysis runs read the sound alone, laid out on the same timeline as the render.
    lay = layout if stage == "render" else replace(layout, video=False)
    g = _Graph(lay)
    main = sources.main
    g.add_input("-i", local_url(main.path))
    if sources.picture_override and lay.video:
        g.add_input("-i", local_url(sources.picture_override))
    clock = Clock(lay.rate, lay.sample_rate)
    timeline = build_timeline(
        request.keep_segments, request.speed_ranges, rate=lay.rate, sample_rate=lay.sample_rate, clock=clock
    )
    if not timeline.pieces:
        raise FieldError("keep_segments", "every kept stretch is shorter than one frame; there is nothing to export")
    video, audio = _main_part(g, request, sources, timeline)
    first_clip = g.count
    for clip in sources.clips:
        g.add_input("-i", local_url(clip.path))
    video, audio = _join(g, (video, audio), _clip_parts(g, sources.clips, clock, first_clip))
    total_samples = clock.samples

    if video and sources.burn_captions:
        g.add(f"[{video}]subtitles=filename={WorkFiles.captions}{_style_for(WorkFiles.captions)}[vcap]")
        video = "vcap"
    if audio and stage == "speech":
        g.add(f"[{audio}]silencedetect=n={SPEECH_THRESHOLD_DB}dB:d={SPEECH_MIN_PAUSE_S:g}[aout]")
        return Plan(g.inputs, g.text(), ["-map", "[aout]", "-f", "null"], clock.time)
    music = request.background_music
    if audio and music is not None and sources.music is not None and sources.music.audio is not None:
        duck = music.ducking and music.ducking_db > 0 and bool(sources.speech)
        audio = _music(g, sources.music, music, total_samples, audio, duck)
    if audio and request.normalize_loudness:
        if stage == "loudness":
            g.add(f"[{audio}]{_loudness_measure(request)}[aout]")
            return Plan(g.inputs, g.text(), ["-map", "[aout]", "-f", "null"], clock.time)
        if sources.loudness is None:
            raise ValueError("the render of a normalised export needs the loudness measurement")
        # loudnorm works at 192 kHz and forgets the channel layout: restore both.
        correction = loudness_correction(request, sources.loudness, clock.time)
        g.add(f"[{audio}]{correction},aresample={lay.sample_rate},{g.audio_format()}[anorm]")
        audio = "anorm"

    outputs: list[str] = []
    fmt = lay.format
    # Stamp every frame and sample from its count: the cut pieces already have exact
    # lengths, and counted timestamps leave no rounding jitter for the muxer to trip on.
    if video:
        assert lay.rate is not None
        g.add(f"[{video}]setpts=N*{lay.rate.denominator}/({lay.rate.numerator}*TB)[vout]")
        outputs += ["-map", "[vout]", *(fmt.video_codec or ()), "-pix_fmt", "yuv420p"]
    if audio:
        g.add(f"[{audio}]asetpts=N/SR/TB[aout]")
        outputs += ["-map", "[aout]", *fmt.audio_codec, "-ar", str(lay.sample_rate)]
    outputs += ["-map_chapters", "-1", "-max_muxing_queue_size", "4096", *fmt.muxer_options, "-f", fmt.muxer, "-y"]
    return Plan(g.inputs, g.text(), outputs, clock.time)


def stream_copy_plan(request: ExportRequest, layout: Layout, main: MediaFacts) -> Plan:
    """Copy the recording's picture and sound into the chosen container unchanged."""
    fmt = layout.format
    maps: list[str] = []
    if main.video is not None and fmt.video_codec is not None:
        maps += ["-map", f"0:{main.video.index}"]
    if main.audio is not None:
        maps += ["-map", f"0:{main.audio.index}"]
    return Plan(
        ["-i", local_url(main.path)],
        "",
        [*maps, "-c", "copy", *fmt.muxer_options, "-f", fmt.muxer, "-y"],
        main.duration,
    )
