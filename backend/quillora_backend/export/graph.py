"""The ffmpeg command lines of an export, built as data and tested without running ffmpeg.

One ffmpeg run does the whole edit. ffmpeg's scheduler scans every filter of a graph each
time one of its filters runs, so a graph that grows with the number of cuts must see few
frames. Hence three graphs:

- the picture graph, a handful of filters whatever the number of cuts: the picture, read
  only near the kept pieces (`reading.py`), is brought to a constant frame rate and one
  `select` keeps the frames of the pieces of the timeline (`timeline.py`, `cutting.py`);
- the sources of the sound (the recording's sound with its mute and gain curve, the music),
  each an input of its own made by a small `lavfi` graph that hands them on in blocks of a
  second, so the decoders' many small frames never reach a large graph;
- the sound graph, which cuts each piece to its exact number of samples, joins them and
  applies the effects of the whole output.

Effects drawn on the source's time axis (mute, gain, speed) are applied before the cut;
effects of the whole output (frame size, zoom, enhancement, music, loudness, burnt-in
captions) after it, where they only process what is kept.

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
    picture_cut_filters,
    rate_text,
    sound_cut_chains,
)
from .envelope import SPEECH_MIN_PAUSE_S, SPEECH_THRESHOLD_DB
from ..errors import FieldError
from ..media_info import MediaFacts
from .layout import Layout
from .loudness import LoudnessCorrection, correction_filters
from .reading import (
    RECORDING_LINK,
    RUN_LIST,
    Run,
    pieces_on_read_timeline,
    plan_runs,
    run_list,
    run_source,
    seek_gap,
)
from .request import ExportRequest, Music
from .timeline import Clock, Timeline, build_timeline

# Burnt-in captions: libass sizes are in units of a 288-line frame, so these scale with the
# output: the text is about 6 % of the frame's height, white with a dark outline.
CAPTION_STYLE = (
    "FontName=DejaVu Sans,FontSize=16,PrimaryColour=&H00FFFFFF,OutlineColour=&H00000000,"
    "BorderStyle=1,Outline=1.2,Shadow=0,MarginV=18"
)


# How far past its last piece the recording is read (the picture's frame-rate conversion
# looks a frame ahead; the sound's resampler a little).
READ_MARGIN_S = 1.0
# Samples per frame handed to the sound's encoder (AAC's frame; other encoders re-chunk).
OUTPUT_AUDIO_FRAME = 1024


@dataclass(frozen=True)
class WorkFiles:
    """Names of helper files inside the work folder."""

    zone_curve: str = "zones.wav"
    ducking_curve: str = "ducking.wav"
    captions: str = "captions.srt"
    cleaned_sound: str = "cleaned_sound.wav"  # "Enhance audio": the recording's sound, cleaned
    music: str = "music"  # a link to the music file

    @staticmethod
    def source_subtitles(extension: str) -> str:
        """The copy of a caption file timed on the source; libass reads the format from the
        extension."""
        return "source_subtitles" + extension.lower()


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
    cleaned_sound: str | None = None  # work-folder name of the cleaned sound that replaces the recording's
    speech: tuple[tuple[float, float], ...] | None = None  # None: not yet detected
    loudness: LoudnessCorrection | None = None  # None: not yet measured


@dataclass
class Plan:
    """An ffmpeg run: input arguments, the filter graphs, and what is written where."""

    inputs: list[str]
    graphs: list[str]  # each run as a graph of its own
    outputs: list[str]
    duration: float  # length of what the run writes, for progress
    files: dict[str, str] = field(default_factory=dict)  # work-folder files the inputs read

    @property
    def graph(self) -> str:
        """Every graph and input file, one after the other, as text."""
        return "".join(self.graphs) + "".join(self.files.values())

    def argv(self, graph_files: Sequence[str], target: str, *, loglevel: str = "error") -> list[str]:
        graphs = [arg for name in graph_files for arg in ("-filter_complex_script", name)]
        return [
            "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", loglevel,
            "-progress", "pipe:1", *self.inputs, *graphs, *self.outputs, target,
        ]  # fmt: skip


@dataclass
class _Graph:
    """The inputs of a run and the chains of its picture graph and its sound graph."""

    layout: Layout
    inputs: list[str] = field(default_factory=list)
    picture: list[str] = field(default_factory=list)
    sound: list[str] = field(default_factory=list)
    count: int = 0

    def add_input(self, *args: str) -> int:
        self.inputs.extend(args)
        self.count += 1
        return self.count - 1

    def audio_format(self) -> str:
        lay = self.layout
        return f"aformat=sample_fmts=fltp:sample_rates={lay.sample_rate}:channel_layouts={lay.channel_layout}"

    def curve(self, name: str) -> str:
        """A chain that reads a gain curve file as a stream shaped like the sound it multiplies."""
        widen = ",pan=stereo|c0=c0|c1=c0" if self.layout.channels == 2 else ""
        return f"amovie={name},aresample={self.layout.sample_rate},aformat=sample_fmts=fltp:channel_layouts=mono{widen}"

    def sound_input(self, name: str, chains: list[str], files: dict[str, str], samples: int) -> int:
        """An input made by a small graph (its last chain's output is the input's sound),
        `samples` long, handed on in blocks of a second. Its end stops the reading: ffmpeg
        would otherwise decode a file to its end whether or not a graph still takes it."""
        chains[-1] += f",atrim=end_sample={samples},asetnsamples=n={self.layout.sample_rate}:p=0[out0]"
        files[name] = ";\n".join(chains) + "\n"
        return self.add_input("-f", "lavfi", "-graph_file", name, "-i", name)

    def silence(self, samples: int, label: str) -> None:
        lay = self.layout
        self.sound.append(f"anullsrc=r={lay.sample_rate}:cl={lay.channel_layout},atrim=end_sample={samples}[{label}]")

    def texts(self) -> list[str]:
        return [";\n".join(chains) + "\n" for chains in (self.picture, self.sound) if chains]


def _main_sound_input(
    g: _Graph, request: ExportRequest, sources: RenderSources, timeline: Timeline, files: dict[str, str]
) -> int:
    """The recording's sound (or its cleaned copy, which starts at the file's time zero), with
    the source-time effects applied, as an input of its own, read up to a second past the last
    piece."""
    main = sources.main
    assert main.audio is not None
    lay = g.layout
    if request.enhance_audio and sources.cleaned_sound is None:
        raise ValueError("the render of an enhanced export needs the cleaned sound")
    if sources.cleaned_sound is not None:
        steps = [f"amovie={sources.cleaned_sound}"]
    else:
        steps = [f"amovie={RECORDING_LINK}:si={main.audio.index}"]
        if main.start_time:
            steps.append(f"asetpts=PTS-{main.start_time:.6f}/TB")  # as ffmpeg's inputs, from 0
    steps += [f"aresample={lay.sample_rate}:async=1:first_pts=0", g.audio_format()]
    if request.global_gain_db:
        steps.append(f"volume={request.global_gain_db:.6g}dB")
    samples = round((_read_end(timeline) + READ_MARGIN_S) * lay.sample_rate)
    if not (request.mute_ranges or request.gain_ranges):
        return g.sound_input("sound.lavfi", [",".join(steps)], files, samples)
    chains = [",".join(steps) + "[recorded]", f"{g.curve(WorkFiles.zone_curve)}[zones]", "[recorded][zones]amultiply"]
    return g.sound_input("sound.lavfi", chains, files, samples)


def _read_end(timeline: Timeline) -> float:
    """Where reading of the recording may stop."""
    return max(piece.read_from + piece.read_length for piece in timeline.pieces)


def _main_part(
    g: _Graph, request: ExportRequest, sources: RenderSources, timeline: Timeline, files: dict[str, str]
) -> tuple[str, str]:
    """The kept pieces of the recording, joined; returns the picture and sound labels."""
    lay, main = g.layout, sources.main
    pieces = timeline.pieces
    video_label = audio_label = ""
    if lay.video:
        assert main.video is not None and lay.rate is not None
        steps = []
        # The picture is read in runs unless it is replaced or captions are burnt in on the
        # source's own timeline.
        runs: tuple[Run, ...] = ()
        if not (sources.picture_override or sources.source_subtitles):
            runs = plan_runs(pieces, lay.rate, seek_gap(main.video.width, main.video.height, lay.rate))
        if runs:
            files[RUN_LIST] = run_list(runs, main.start_time)
            source = ""
            steps.append(run_source(main.video.index))
            pieces_read = pieces_on_read_timeline(pieces, runs)
        else:
            limit = f"{_read_end(timeline) + READ_MARGIN_S:.6f}"
            index = g.add_input("-t", limit, "-i", local_url(sources.picture_override or main.path))
            source = f"[{index}:v:0]" if sources.picture_override else f"[{index}:{main.video.index}]"
            pieces_read = list(pieces)
        steps.append(f"fps=fps={rate_text(lay.rate)}:start_time=0")
        if sources.source_subtitles:
            # Timed on the source, so burnt in before the cut.
            steps.append(f"subtitles=filename={sources.source_subtitles}{_style_for(sources.source_subtitles)}")
        # The last frame is repeated if the picture ends before the sound.
        steps += [*picture_cut_filters(pieces_read, lay.rate), exact_frames(timeline.frames),
                  _picture_finish(request, lay)]  # fmt: skip
        g.picture.append(f"{source}{','.join(steps)}[mv]")
        video_label = "mv"
    if lay.audio:
        if main.audio is not None:
            index = _main_sound_input(g, request, sources, timeline, files)
            g.sound.append(f"[{index}:a]aformat=sample_fmts=fltp[asrc]")
            g.sound += sound_cut_chains("asrc", pieces, lay.sample_rate)
            n = len(pieces)
            # Padded in case the sound ends before the last piece.
            g.sound.append("".join(f"[pa{i}]" for i in range(n))
                           + f"concat=n={n}:v=0:a=1,{exact_samples(timeline.samples)}[ma]")  # fmt: skip
        else:
            g.silence(timeline.samples, "ma")
        audio_label = "ma"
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
                g.picture.append(f"[{index}:{clip.video.index}]fps=fps={rate_text(lay.rate)}:start_time=0,{fit},"
                      f"{exact_frames(frames)}[{video_label}]")  # fmt: skip
            else:
                g.picture.append(f"color=c=black:s={lay.width}x{lay.height}:r={rate_text(lay.rate)},setsar=1,"
                      f"format=yuv420p,trim=end_frame={frames}[{video_label}]")  # fmt: skip
        if lay.audio:
            audio_label = f"ca{j}"
            if clip.audio is not None:
                g.sound.append(f"[{index}:{clip.audio.index}]aresample={lay.sample_rate}:async=1:first_pts=0,"
                      f"{g.audio_format()},{exact_samples(samples)}"
                      f"{fades(samples, lay.sample_rate, True, True)}[{audio_label}]")  # fmt: skip
            else:
                g.silence(samples, audio_label)
        parts.append((video_label, audio_label))
    return parts


def _join(g: _Graph, main_labels: tuple[str, str], clip_labels: list[tuple[str, str]]) -> tuple[str, str]:
    """The recording followed by the appended clips, in the picture and in the sound graph."""
    if not clip_labels:
        return main_labels
    parts = [main_labels, *clip_labels]
    video = audio = ""
    if g.layout.video:
        g.picture.append("".join(f"[{v}]" for v, _ in parts) + f"concat=n={len(parts)}:v=1:a=0[jv]")
        video = "jv"
    if g.layout.audio:
        g.sound.append("".join(f"[{a}]" for _, a in parts) + f"concat=n={len(parts)}:v=0:a=1[ja]")
        audio = "ja"
    return video, audio


def _music(
    g: _Graph, music: MediaFacts, settings: Music, total_samples: int, speech_label: str, duck: bool,
    files: dict[str, str],
) -> str:  # fmt: skip
    """The music, looped and set to its volume (ducked under speech), mixed under the speech."""
    assert music.audio is not None
    lay = g.layout
    chains = [f"amovie={WorkFiles.music}:si={music.audio.index}:loop=0,aresample={lay.sample_rate},"
              f"{g.audio_format()},asetpts=N/SR/TB,volume={settings.volume_db:.6g}dB"]  # fmt: skip
    if duck:
        chains[0] += "[music]"
        chains += [f"{g.curve(WorkFiles.ducking_curve)}[ducking]", "[music][ducking]amultiply"]
    index = g.sound_input("music.lavfi", chains, files, total_samples)
    g.sound.append(f"[{index}:a]aformat=sample_fmts=fltp[mus]")
    g.sound.append(f"[{speech_label}][mus]amix=inputs=2:duration=first:dropout_transition=0:normalize=0[mixed]")
    return "mixed"


# What the loudness passes run: the EBU R128 meter, true peak at four times the sample rate,
# only its summary logged. (loudnorm's own measurement reads 0.3-0.5 LU low on speech.)
LOUDNESS_MEASURE = "ebur128=peak=true:framelog=verbose"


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
    files: dict[str, str] = {}
    clock = Clock(lay.rate, lay.sample_rate)
    timeline = build_timeline(
        request.keep_segments, request.speed_ranges, rate=lay.rate, sample_rate=lay.sample_rate, clock=clock
    )
    if not timeline.pieces:
        raise FieldError("keep_segments", "every kept stretch is shorter than one frame; there is nothing to export")
    video, audio = _main_part(g, request, sources, timeline, files)
    first_clip = g.count
    for clip in sources.clips:
        g.add_input("-i", local_url(clip.path))
    video, audio = _join(g, (video, audio), _clip_parts(g, sources.clips, clock, first_clip))
    total_samples = clock.samples

    if video and sources.burn_captions:
        g.picture.append(f"[{video}]subtitles=filename={WorkFiles.captions}{_style_for(WorkFiles.captions)}[vcap]")
        video = "vcap"
    if audio and stage == "speech":
        g.sound.append(f"[{audio}]silencedetect=n={SPEECH_THRESHOLD_DB}dB:d={SPEECH_MIN_PAUSE_S:g}[aout]")
        return Plan(g.inputs, g.texts(), ["-map", "[aout]", "-f", "null"], clock.time, files)
    music = request.background_music
    if audio and music is not None and sources.music is not None and sources.music.audio is not None:
        duck = music.ducking and music.ducking_db > 0 and bool(sources.speech)
        audio = _music(g, sources.music, music, total_samples, audio, duck, files)
    if audio and request.normalize_loudness:
        # A loudness pass measures the sound as it stands, or as a trial correction leaves it.
        if sources.loudness is not None:
            correction = correction_filters(sources.loudness, lay.sample_rate)
            g.sound.append(f"[{audio}]{correction},{g.audio_format()}[anorm]")
            audio = "anorm"
        elif stage != "loudness":
            raise ValueError("the render of a normalised export needs the loudness measurement")
        if stage == "loudness":
            g.sound.append(f"[{audio}]{LOUDNESS_MEASURE}[aout]")
            return Plan(g.inputs, g.texts(), ["-map", "[aout]", "-f", "null"], clock.time, files)

    outputs: list[str] = []
    fmt = lay.format
    # Stamp every frame and sample from its count: the cut pieces already have exact
    # lengths, and counted timestamps leave no rounding jitter for the muxer to trip on.
    if video:
        assert lay.rate is not None
        g.picture.append(f"[{video}]setpts=N*{lay.rate.denominator}/({lay.rate.numerator}*TB)[vout]")
        outputs += ["-map", "[vout]", *(fmt.video_codec or ()), "-pix_fmt", "yuv420p"]
    if audio:
        # Handed to the encoder a frame at a time: a second of sound at once would keep the
        # encoding of the picture waiting, and the render would use one core where it can use two.
        g.sound.append(f"[{audio}]asetnsamples=n={OUTPUT_AUDIO_FRAME}:p=0,asetpts=N/SR/TB[aout]")
        outputs += ["-map", "[aout]", *fmt.audio_arguments(lay.channels), "-ar", str(lay.sample_rate)]
    outputs += ["-map_chapters", "-1", "-max_muxing_queue_size", "4096", *fmt.muxer_options, "-f", fmt.muxer, "-y"]
    return Plan(g.inputs, g.texts(), outputs, clock.time, files)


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
        [],
        [*maps, "-c", "copy", *fmt.muxer_options, "-f", fmt.muxer, "-y"],
        main.duration,
    )
