"""Running an export: the analysis passes it needs, then one ffmpeg render into a temporary
file beside the target, renamed only when everything succeeded."""

from __future__ import annotations

import math
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
from collections.abc import Callable
from dataclasses import replace
from pathlib import Path
from typing import TypedDict

from .. import background
from ..audio_cleaning import clean_sound
from ..atomic import UnfinishedOutputs, atomic_output, unfinished_outputs, work_folder, write_text_atomic
from ..captions import format_srt, format_vtt
from ..errors import Cancelled, FieldError, ProcessingError
from ..tools import ToolError, cancellable, spawn, stderr_tail, tool_timeout
from .cues import output_cues
from .envelope import ducking_curve, speech_from_silencedetect, write_curve, zone_gain_curve
from .graph import READ_MARGIN_S, Plan, RenderSources, WorkFiles, build_plan, stream_copy_plan
from .layout import Layout, can_stream_copy, clip_to_media, decide_layout
from .loudness import MAX_MEASUREMENTS, TRUE_PEAK_DB, LoudnessCorrection, Measured, fit_loudness
from .preflight import Inputs, check_output, probe_input, read_inputs
from .reading import RECORDING_LINK
from .request import ExportRequest, Span
from .timeline import build_timeline

Report = Callable[[float, str], None]  # (percent, stage)

# Relative cost of each stage, for the percentage: analysis passes decode sound only.
STAGE_WEIGHTS = {"background": 8.0, "enhance": 2.0, "speech": 1.0, "loudness": 1.0, "render": 4.0, "copy": 1.0}


CANCELLED_MESSAGE = "The export was cancelled"
# The loudness meter reports silence as -70 LUFS, the floor of its gate.
SILENCE_LUFS = -70.0
UNMEASURABLE_LOUDNESS = (
    "Loudness was not normalised: the sound is too short (under 0.4 s, the meter's shortest"
    " block) or too quiet to measure."
)
NO_PICTURE_FOR_CAPTIONS = "Captions were not burnt in: this export has no picture."


class ExportResult(TypedDict, total=False):
    output_path: str
    captions_path: str
    duration: float
    stream_copy: bool
    notes: list[str]  # what the export did differently from what was asked, and why


class _Stages:
    """Turns each stage's own fraction into the export's percentage."""

    def __init__(self, names: list[str], report: Report) -> None:
        self.total = sum(STAGE_WEIGHTS[n] for n in names)
        self.done_before: dict[str, float] = {}
        done = 0.0
        for name in names:
            self.done_before[name] = done
            done += STAGE_WEIGHTS[name]
        self.report = report

    def percent(self, name: str, fraction: float) -> float:
        done = self.done_before[name] + STAGE_WEIGHTS[name] * min(1.0, max(0.0, fraction))
        return done / self.total * 100

    def reporter(self, name: str) -> Callable[[float], None]:
        return lambda fraction: self.report(self.percent(name, fraction), name)


_OUT_TIME = re.compile(r"^out_time_us=(\d+)$")


def run_ffmpeg(
    argv: list[str],
    *,
    cwd: Path,
    duration: float,
    on_progress: Callable[[float], None],
    cancel: threading.Event,
    what: str,
) -> str:
    """Run ffmpeg, following its `-progress pipe:1` report; return its standard error."""
    with tempfile.TemporaryFile(dir=cwd) as errors:
        process = spawn(argv, stdout=subprocess.PIPE, stderr=errors, cwd=cwd, text=True)
        assert process.stdout is not None
        # A render is slower than a decoding pass (4K, background removal): 20 minutes and ten
        # times the output's length before it counts as stuck.
        deadline = time.monotonic() + tool_timeout(duration) * 20
        timed_out = False
        with process:
            for line in process.stdout:
                timed_out = time.monotonic() > deadline
                if cancel.is_set() or timed_out:
                    process.terminate()
                    break
                found = _OUT_TIME.match(line.strip())
                if found and duration > 0:
                    on_progress(int(found.group(1)) / 1e6 / duration)
            status = process.wait()
        errors.seek(0)
        stderr = errors.read().decode("utf-8", errors="replace")
    if cancel.is_set():
        raise Cancelled(CANCELLED_MESSAGE)
    if timed_out:
        raise ToolError(f"{what} failed: it took longer than {tool_timeout(duration) * 20:.0f} s and was stopped", stderr)
    if status != 0:
        raise ToolError(f"{what} failed: {stderr_tail(stderr) or f'ffmpeg exit status {status}'}", stderr)
    on_progress(1.0)
    return stderr


def _run_plan(plan: Plan, work: Path, target: str, stage: str, stages: _Stages, cancel: threading.Event,
              *, what: str, loglevel: str = "error", on_progress: Callable[[float], None] | None = None,
              ) -> str:  # fmt: skip
    for name, text in plan.files.items():
        (work / name).write_text(text, encoding="utf-8")
    graph_files = []
    for number, graph in enumerate(plan.graphs):
        graph_files.append(work / f"{stage}.{number}.graph")
        graph_files[-1].write_text(graph, encoding="utf-8")
    argv = plan.argv([str(f) for f in graph_files], target, loglevel=loglevel)
    return run_ffmpeg(
        argv, cwd=work, duration=plan.duration, on_progress=on_progress or stages.reporter(stage), cancel=cancel,
        what=what,
    )  # fmt: skip


_SUMMARY_LOUDNESS = re.compile(r"^\s*I:\s*(-?[\d.]+|-?inf|nan) LUFS", re.MULTILINE)
_SUMMARY_PEAK = re.compile(r"^\s*Peak:\s*(-?[\d.]+|-?inf|nan) dBFS", re.MULTILINE)


def parse_loudness(stderr: str) -> Measured:
    """The integrated loudness and true peak in ebur128's summary. Digital silence has a true
    peak of -inf; sound the meter cannot measure (silent, or shorter than its 0.4 s block) a
    loudness at its floor, SILENCE_LUFS."""
    start = stderr.rfind("Summary:")
    loudness = _SUMMARY_LOUDNESS.search(stderr, start) if start >= 0 else None
    peak = _SUMMARY_PEAK.search(stderr, start) if start >= 0 else None
    if loudness is None or peak is None:
        raise ProcessingError("Loudness measurement failed: ffmpeg printed no loudness summary")
    value, true_peak = float(loudness.group(1)), float(peak.group(1))
    if math.isnan(value) or math.isnan(true_peak):
        raise ProcessingError("Loudness measurement failed: the meter read no number")
    return Measured(max(value, SILENCE_LUFS), true_peak)


def _loudness_of(measured: Measured) -> float:
    if measured.loudness <= SILENCE_LUFS:
        raise ProcessingError("Loudness measurement failed: the corrected sound measured as silence")
    return measured.loudness


def _captions_text(request: ExportRequest, inputs: Inputs, layout: Layout, whole: bool, kind: str = "srt") -> str:
    """The captions of the kept words as SRT or WebVTT (`kind`), timed on the output (on the
    source for a whole-file copy)."""
    segments = (Span(0.0, inputs.main.duration),) if whole else request.keep_segments
    speeds = () if whole else request.speed_ranges
    timeline = build_timeline(segments, speeds, rate=layout.rate, sample_rate=layout.sample_rate)
    cues = output_cues(request.words, request.deleted_indices, timeline)
    return format_vtt(cues) if kind == "vtt" else format_srt(cues)


def edited_captions(request: ExportRequest) -> str:
    """The request's kept words as captions (SRT or WebVTT by `captions_format`) timed on the
    file the export would write: the same timeline as the render's, on the recording's frames,
    so a caption file saved on its own matches the exported video to the frame."""
    main = probe_input(request.input_path, "input_path")
    request = replace(request, keep_segments=clip_to_media(request.keep_segments, main.duration))
    layout = decide_layout(request, main, (), None)
    return _captions_text(request, Inputs(main, (), None), layout, whole=False, kind=request.captions_format)


def run_export(
    request: ExportRequest,
    report: Report,
    cancel: threading.Event | None = None,
    journal: UnfinishedOutputs | None = None,
) -> ExportResult:
    """Render the export the request describes; see the package docstring.

    Everything that could refuse the export is checked before anything is rendered.
    """
    cancel = cancel or threading.Event()
    journal = journal or unfinished_outputs()
    check_output(request)
    inputs = read_inputs(request)
    request = replace(request, keep_segments=clip_to_media(request.keep_segments, inputs.main.duration))
    layout = decide_layout(request, inputs.main, inputs.clips, inputs.music)
    notes: list[str] = []
    if request.captions == "burn-in" and not layout.video:
        notes.append(NO_PICTURE_FOR_CAPTIONS)
        request = replace(request, captions="none")
    if request.subtitle_file is not None and not layout.video:
        raise FieldError("subtitle_path", "subtitles can only be burnt into a picture, and this export has none")
    removal = request.background_removal
    if removal is not None and not background.is_available()["available"]:
        raise FieldError(
            "remove_background",
            "background removal is not available on this machine: it needs MediaPipe, which is not installed",
        )
    copy = can_stream_copy(request, inputs.main)
    output = Path(request.output_path)
    result = ExportResult(output_path=str(output), stream_copy=copy, notes=notes)

    with work_folder("quillora-export-") as work:
        # The files the render's helper graphs and lists read, by plain names.
        (work / RECORDING_LINK).symlink_to(os.path.abspath(request.input_path))
        if request.background_music is not None:
            (work / WorkFiles.music).symlink_to(os.path.abspath(request.background_music.path))
        captions = ""
        if request.captions != "none":
            kind = request.captions_format if request.captions == "sidecar" else "srt"  # libass reads SRT
            captions = _captions_text(request, inputs, layout, whole=copy, kind=kind)
        if copy:
            stages = _Stages(["copy"], report)
            plan = stream_copy_plan(request, layout, inputs.main)
        else:
            stages, plan = _prepare_render(request, inputs, layout, work, captions, report, cancel, notes)
        with atomic_output(output, journal) as temporary:
            _run_plan(plan, work, f"file:{temporary}", "copy" if copy else "render", stages, cancel,
                      what="Rendering the export")  # fmt: skip
            if request.captions == "sidecar":
                sidecar = request.sidecar_path()  # a free name, chosen once: it is taken once written
                write_text_atomic(Path(sidecar), captions)
                result["captions_path"] = sidecar
        result["duration"] = round(plan.duration, 6)
    return result


def _prepare_render(
    request: ExportRequest,
    inputs: Inputs,
    layout: Layout,
    work: Path,
    captions: str,
    report: Report,
    cancel: threading.Event,
    notes: list[str],
) -> tuple[_Stages, Plan]:
    """Write the helper files, run the passes the render depends on, and plan the render; what
    the render will do differently from what was asked is added to `notes`."""
    music = request.background_music
    duck = bool(music and music.ducking and music.ducking_db > 0 and layout.audio)
    normalize = request.normalize_loudness and layout.audio
    enhance = request.enhance_audio and layout.audio and inputs.main.audio is not None
    names = (["background"] if request.background_removal else []) + (["enhance"] if enhance else [])
    names += ["speech"] if duck else []
    names += (["loudness"] if normalize else []) + ["render"]
    stages = _Stages(names, report)

    burn = request.captions == "burn-in" and bool(captions.strip())
    if burn:
        (work / WorkFiles.captions).write_text(captions, encoding="utf-8")
    source_subtitles = None
    if request.subtitle_file is not None:
        # Copied under a plain name, so the user's path never has to be escaped in the graph.
        source_subtitles = WorkFiles.source_subtitles(Path(request.subtitle_file).suffix)
        shutil.copyfile(request.subtitle_file, work / source_subtitles)
    if request.mute_ranges or request.gain_ranges:
        curve = zone_gain_curve(inputs.main.duration, request.mute_ranges, request.gain_ranges)
        write_curve(work / WorkFiles.zone_curve, curve)
    picture = None
    if request.background_removal is not None:
        picture = str(work / "background.mp4")
        report(stages.percent("background", 0), "background")
        removal = request.background_removal
        background.remove_background_on_export(request.input_path, picture, removal.replacement, removal.value)
        if cancel.is_set():
            raise Cancelled(CANCELLED_MESSAGE)
    sources = RenderSources(inputs.main, inputs.clips, inputs.music, picture, burn, source_subtitles)
    if enhance:
        # Cleaned on the source's time axis, as far as the last kept piece reads.
        report(stages.percent("enhance", 0), "enhance")
        with cancellable(cancel):
            clean_sound(Path(request.input_path), inputs.main, work / WorkFiles.cleaned_sound, work,
                        max(span.end for span in request.keep_segments) + READ_MARGIN_S)  # fmt: skip
        sources = replace(sources, cleaned_sound=WorkFiles.cleaned_sound)

    if duck:
        assert music is not None
        plan = build_plan(request, layout, sources, stage="speech")
        log = _run_plan(plan, work, "-", "speech", stages, cancel, what="Finding speech for ducking", loglevel="info")
        speech = speech_from_silencedetect(log, plan.duration)
        curve = ducking_curve(plan.duration, speech, music.ducking_db, music.attack_ms, music.release_ms)
        write_curve(work / WorkFiles.ducking_curve, curve)
        sources = replace(sources, speech=tuple(speech))
    if normalize:
        request, sources = _fit_loudness(request, layout, sources, work, stages, cancel, notes)
    return stages, build_plan(request, layout, sources, stage="render")


def _fit_loudness(
    request: ExportRequest,
    layout: Layout,
    sources: RenderSources,
    work: Path,
    stages: _Stages,
    cancel: threading.Event,
    notes: list[str],
) -> tuple[ExportRequest, RenderSources]:
    """Measure the finished sound and fit the correction to the target (`loudness.py`); each
    pass gets an equal share of the stage's progress, so the percentage never goes back."""
    progress = stages.reporter("loudness")
    passes: list[LoudnessCorrection | None] = []

    def measure(correction: LoudnessCorrection | None) -> Measured:
        share = len(passes)
        passes.append(correction)
        plan = build_plan(request, layout, replace(sources, loudness=correction), stage="loudness")
        log = _run_plan(plan, work, "-", "loudness", stages, cancel, what="Measuring loudness", loglevel="info",
                        on_progress=lambda f: progress((share + f) / (MAX_MEASUREMENTS + 1)))  # fmt: skip
        return parse_loudness(log)

    measured = measure(None)
    if measured.loudness <= SILENCE_LUFS:
        if math.isfinite(measured.true_peak):  # digital silence has no loudness to bring up
            notes.append(UNMEASURABLE_LOUDNESS)
        return replace(request, normalize_loudness=False), sources
    ceiling = TRUE_PEAK_DB - layout.format.peak_margin_db
    fit = fit_loudness(request.normalize_target_lufs, measured, ceiling, lambda trial: _loudness_of(measure(trial)))
    if fit.note:
        notes.append(fit.note)
    return request, replace(sources, loudness=fit.correction)
