"""Real exports of tiny generated media, checked with ffprobe and ffmpeg's analysis filters."""

import re
import subprocess
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest
from conftest import ffmpeg, probe, recording

from quillora_backend import background
from quillora_backend.errors import Cancelled, FieldError, InvalidInput, ProcessingError
from quillora_backend.export import graph, runner
from quillora_backend.export.request import parse_export_request
from quillora_backend.export.runner import NO_PICTURE_FOR_CAPTIONS, run_export
from testing.podcast_signals import KINDS, podcast_recording

FRAME = 1 / 25  # the `video` fixture runs at 25 fps


# Media and measurements --------------------------------------------------------------------------


@pytest.fixture(scope="module")
def vfr_video(media: Path) -> Path:
    """4 s whose frames come at irregular intervals (every third of a 30 fps run dropped)."""
    path = media / "vfr.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=4",
           "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
           "-vf", "select='not(eq(mod(n,3),1))'", "-fps_mode", "vfr",
           "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", str(path))  # fmt: skip
    return path


@pytest.fixture(scope="module")
def talk_then_pause(media: Path) -> Path:
    """4 s of picture; a 2 kHz tone ("speech") for 2 s, then 2 s of silence."""
    path = media / "talk_then_pause.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4",
           "-f", "lavfi", "-i", "aevalsrc='if(lt(t,2),0.3*sin(2*PI*2000*t),0)':s=48000:d=4",
           "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "192k", str(path))  # fmt: skip
    return path


@pytest.fixture(scope="module")
def music(media: Path) -> Path:
    """1.5 s of a 200 Hz tone: shorter than any export, so it must loop."""
    path = media / "music.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=200:sample_rate=44100:duration=1.5", "-ac", "2", str(path))
    return path


@pytest.fixture(scope="module")
def square_clip(media: Path) -> Path:
    """2 s of a square 30 fps picture without sound, to append."""
    path = media / "square.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x160:rate=30:duration=2",
           "-c:v", "libx264", "-preset", "ultrafast", str(path))  # fmt: skip
    return path


def export(source: Path, target: Path, **fields):
    reports = []
    body = {"input_path": str(source), "output_path": str(target), "mode": "reencode", **fields}
    result = run_export(parse_export_request(body), lambda percent, stage: reports.append(percent))
    assert reports and reports[-1] == 100.0
    return result


def streams(path: Path) -> dict:
    return {s["codec_type"]: s for s in probe(path)["streams"]}


def lengths(path: Path) -> tuple[float, float]:
    found = streams(path)
    return float(found["video"]["duration"]), float(found["audio"]["duration"])


def analyse(path: Path, start: float, end: float, filters: str) -> str:
    done = subprocess.run(
        ["ffmpeg", "-nostdin", "-hide_banner", "-i", str(path), "-map", "0:a:0",
         "-af", f"atrim={start}:{end},{filters}", "-f", "null", "-"],
        capture_output=True, text=True, check=True,
    )  # fmt: skip
    return done.stderr


def level(path: Path, start: float, end: float, pre: str = "") -> tuple[float, float]:
    """Mean and peak level in dB of a stretch, after the optional filters `pre`."""
    text = analyse(path, start, end, f"{pre + ',' if pre else ''}volumedetect")
    mean = float(re.search(r"mean_volume: (-?[\d.]+) dB", text).group(1))
    peak = float(re.search(r"max_volume: (-?[\d.]+) dB", text).group(1))
    return mean, peak


def gray_frame(path: Path, index: int) -> bytes:
    return subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-vf", f"select=eq(n\\,{index}),scale=64:48,format=gray",
         "-frames:v", "1", "-f", "rawvideo", "-"],
        capture_output=True, check=True,
    ).stdout  # fmt: skip


def difference(a: bytes, b: bytes) -> int:
    return sum(abs(x - y) for x, y in zip(a, b))


# Cuts --------------------------------------------------------------------------------------------

CUTS = [{"start": 0.13, "end": 0.71}, {"start": 1.05, "end": 1.93}, {"start": 2.22, "end": 2.5},
        {"start": 3.01, "end": 3.87}]  # fmt: skip
KEPT = 0.58 + 0.88 + 0.28 + 0.86


def test_cuts_are_frame_exact_and_keep_sound_and_picture_in_sync(video, tmp_path):
    out = tmp_path / "edited.mp4"
    result = export(video, out, keep_segments=CUTS, resolution="720p")
    assert result["output_path"] == str(out) and result["stream_copy"] is False
    picture, sound = lengths(out)
    assert abs(picture - KEPT) <= FRAME and abs(sound - KEPT) <= FRAME
    assert abs(picture - sound) <= FRAME
    assert (streams(out)["video"]["width"], streams(out)["video"]["height"]) == (960, 720)
    assert [p.name for p in tmp_path.iterdir()] == ["edited.mp4"]  # no temporary file left
    # The second segment starts with the source frame nearest its cut (1.05 s: frame 26).
    first_of_second = gray_frame(out, round(0.58 / FRAME))
    assert difference(first_of_second, gray_frame(video, 26)) < difference(first_of_second, gray_frame(video, 28))


@pytest.fixture(scope="module")
def long_gap_video(media: Path) -> Path:
    """20 s of 25 fps picture with a key frame every 2 s, and a tone, to cut far apart."""
    return recording(media / "long_gap.mp4", 20, keyframe_every=50)


def test_pieces_far_apart_are_read_in_runs_and_still_cut_exactly(long_gap_video, tmp_path):
    out = tmp_path / "runs.mp4"
    export(long_gap_video, out, keep_segments=[{"start": 1.03, "end": 2.0}, {"start": 15.0, "end": 16.5}])
    picture, sound = lengths(out)
    assert abs(picture - 2.47) <= FRAME and abs(sound - 2.47) <= FRAME and abs(picture - sound) <= FRAME
    # The second piece starts with the source frame at 15 s (frame 375), not a neighbour.
    first_of_second = gray_frame(out, round(0.97 / FRAME))
    wanted = difference(first_of_second, gray_frame(long_gap_video, 375))
    assert wanted < min(difference(first_of_second, gray_frame(long_gap_video, n)) for n in (373, 377))
    # The sound across the cut is the tone, without a gap.
    assert level(out, 0.9, 1.1)[0] > level(out, 0.2, 0.8)[0] - 1


@pytest.fixture(scope="module")
def numbered_video(media: Path) -> Path:
    """14 s at 30 fps whose frames show their own number: the left half's gray level is the
    number modulo 30, the right half's the number divided by 30 (steps of 7 survive encoding)."""
    path = media / "numbered.mp4"
    ffmpeg("-f", "lavfi", "-i", "color=s=64x64:r=30:d=14,format=gray,"
           "geq=lum='if(lt(X\\,32)\\,20+7*mod(N\\,30)\\,20+7*floor(N/30))'",
           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=14",
           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "60", "-c:a", "aac", str(path))  # fmt: skip
    return path


def frame_numbers(path: Path) -> list[int]:
    raw = subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-f", "rawvideo", "-pix_fmt", "gray", "-"],
        capture_output=True, check=True,
    ).stdout  # fmt: skip
    size = 64 * 64
    numbers = []
    for offset in range(0, len(raw), size):
        rows = [raw[offset + y * 64 : offset + (y + 1) * 64] for y in range(8, 56)]
        low, high = (round((sum(sum(r[x0:x0 + 24]) for r in rows) / (48 * 24) - 20) / 7) for x0 in (4, 36))
        numbers.append(high * 30 + low)
    return numbers


@pytest.mark.parametrize(
    "keep",
    [
        [{"start": 0, "end": 1}, {"start": 2, "end": 14}],  # read straight through
        [{"start": 0, "end": 1}, {"start": 13, "end": 14}],  # the last piece read in a run of its own
    ],
)
def test_an_edit_that_runs_to_the_end_keeps_the_last_frame(numbered_video, tmp_path, keep):
    out = tmp_path / "to_the_end.mp4"
    export(numbered_video, out, keep_segments=keep)
    numbers = frame_numbers(out)
    last = keep[-1]
    expected = list(range(30)) + list(range(round(last["start"] * 30), 420))
    assert numbers == expected


def test_variable_rate_source_renders_at_a_constant_rate(vfr_video, tmp_path):
    out = tmp_path / "constant.mp4"
    export(vfr_video, out, keep_segments=[{"start": 0.5, "end": 1.7}, {"start": 2.0, "end": 3.5}])
    video = streams(out)["video"]
    assert video["r_frame_rate"] == video["avg_frame_rate"] == "20/1"  # the source's average rate
    times = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time", "-of", "csv=p=0",
         str(out)],
        capture_output=True, text=True, check=True,
    ).stdout.split()  # fmt: skip
    stamps = sorted(float(t) for t in times)
    assert len(stamps) == 54  # 2.7 s at 20 fps
    assert all(abs((b - a) - 0.05) < 1e-3 for a, b in zip(stamps, stamps[1:]))


# Sound effects -----------------------------------------------------------------------------------


def test_mute_silences_and_gain_raises_by_its_gain(video, tmp_path):
    out = tmp_path / "effects.mp4"
    export(video, out, keep_segments=[{"start": 0, "end": 4}], mute_ranges=[{"start": 1.0, "end": 1.5}],
           gain_ranges=[{"start": 2.5, "end": 3.5, "gain_db": 6}])  # fmt: skip
    base, _ = level(out, 0.2, 0.8)
    _, muted_peak = level(out, 1.05, 1.45)
    raised, _ = level(out, 2.6, 3.4)
    assert muted_peak < -70
    assert raised - base == pytest.approx(6, abs=0.7)


def test_a_double_speed_range_halves_its_stretch(video, tmp_path):
    out = tmp_path / "fast.mp4"
    export(video, out, keep_segments=[{"start": 0, "end": 4}], speed_ranges=[{"start": 1, "end": 3, "speed": 2}])
    picture, sound = lengths(out)
    assert abs(picture - 3.0) <= FRAME and abs(sound - 3.0) <= FRAME


def loudness_of(path: Path) -> tuple[float, float]:
    """Integrated loudness (LUFS) and true peak (dBTP) of a file's sound, by ffmpeg's meter."""
    report = analyse(path, 0, 3600, "ebur128=peak=true:framelog=verbose")
    summary = report[report.rindex("Summary:") :]
    integrated = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    true_peak = float(re.search(r"Peak:\s+(-?[\d.inf]+) dBFS", summary).group(1))
    return integrated, true_peak


@pytest.fixture(scope="module")
def podcasts(media: Path) -> dict[str, Path]:
    found = {kind: podcast_recording(kind, media) for kind in KINDS}
    if None in found.values():
        pytest.skip("the shared real speech recording is not on this machine")
    return found


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("target", [-23, -16, -14, -11, -9])
def test_loudness_ends_at_the_target_with_true_peaks_under_the_ceiling(podcasts, tmp_path, kind, target):
    """Every format ends within 1 LU of the target, or the answer says how near it came."""

    def export_as(fmt: str) -> tuple[str, dict, tuple[float, float]]:
        out = tmp_path / f"loud.{fmt}"
        result = export(podcasts[kind], out, keep_segments=[{"start": 0, "end": 11}], normalize_loudness=True,
                        normalize_target_lufs=target, format=fmt)  # fmt: skip
        return fmt, result, loudness_of(out)

    with ThreadPoolExecutor() as pool:  # each export runs its own ffmpeg processes
        done = list(pool.map(export_as, ("mp4", "mov", "webm", "wav", "mp3", "m4a")))
    for fmt, result, (integrated, true_peak) in done:
        assert true_peak <= -1.0, (fmt, true_peak)
        if result["notes"]:
            (note,) = result["notes"]
            reached = float(re.search(r"reached (-[\d.]+) LUFS", note).group(1))
            assert reached < target and integrated == pytest.approx(reached, abs=1.0), (fmt, note, integrated)
        else:
            assert integrated == pytest.approx(target, abs=1.0), fmt


def test_a_steady_tone_is_brought_to_the_target_by_one_exact_gain(video, tmp_path):
    out = tmp_path / "tone.mp4"
    export(video, out, keep_segments=[{"start": 0, "end": 4}], normalize_loudness=True, normalize_target_lufs=-16)
    integrated, true_peak = loudness_of(out)
    assert integrated == pytest.approx(-16, abs=0.3) and true_peak <= -1.0


def test_sound_the_meter_cannot_measure_is_left_as_it_is_and_only_sound_says_so(tone, tmp_path):
    silent = tmp_path / "silent.wav"
    ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "2", str(silent))
    for source, end, noted in ((tone, 0.3, True), (silent, 2, False)):  # shorter than the meter's 0.4 s block
        out = tmp_path / f"unmeasured_{noted}.wav"
        result = export(source, out, keep_segments=[{"start": 0, "end": end}], normalize_loudness=True,
                        normalize_target_lufs=-14, format="wav")  # fmt: skip
        assert result["notes"] == ([runner.UNMEASURABLE_LOUDNESS] if noted else [])
        assert level(out, 0, end)[1] == pytest.approx(level(source, 0, end)[1], abs=0.5)


def test_music_loops_under_the_speech_and_ducks_while_speech_plays(talk_then_pause, music, tmp_path):
    out = tmp_path / "music.mp4"
    export(talk_then_pause, out, keep_segments=[{"start": 0, "end": 4}],
           background_music={"path": str(music), "volumeDb": 0, "duckingEnabled": True, "duckingDb": 8,
                             "duckingAttackMs": 10, "duckingReleaseMs": 200})  # fmt: skip
    music_band = "bandpass=f=200:width_type=q:w=4,bandpass=f=200:width_type=q:w=4"
    under_speech, _ = level(out, 0.5, 1.5, music_band)
    in_pause, _ = level(out, 2.6, 3.6, music_band)
    assert under_speech > -40  # present, not silenced
    assert in_pause - under_speech == pytest.approx(8, abs=1.5)
    assert lengths(out)[1] == pytest.approx(4, abs=FRAME)  # looped to the full length


# Captions ----------------------------------------------------------------------------------------

WORDS = [
    {"word": "Hello", "start": 0.2, "end": 0.6, "confidence": 0.9},
    {"word": "um", "start": 0.7, "end": 1.0, "confidence": 0.9},
    {"word": "world", "start": 1.1, "end": 1.6, "confidence": 0.9},
    {"word": "again", "start": 2.6, "end": 3.0, "confidence": 0.9},
]


def test_sidecar_captions_are_timed_on_the_output(video, tmp_path):
    out = tmp_path / "captioned.mp4"
    result = export(video, out, keep_segments=[{"start": 0.2, "end": 0.6}, {"start": 1.1, "end": 1.6},
                                               {"start": 2.6, "end": 3.0}],
                    captions="sidecar", words=WORDS, deleted_indices=[1])  # fmt: skip
    srt = tmp_path / "captioned.srt"
    assert result["captions_path"] == str(srt)
    assert srt.read_text(encoding="utf-8") == (
        "1\n00:00:00,000 --> 00:00:00,400\nHello\n\n"
        "2\n00:00:00,400 --> 00:00:00,880\nworld\n\n"  # read from 1.08 s, the frame nearest the cut
        "3\n00:00:00,880 --> 00:00:01,280\nagain\n"
    )

    # A file of the captions' name is the user's: the next export writes beside it, under a free name.
    first = srt.read_text(encoding="utf-8")
    world = [{"start": 1.1, "end": 1.6}]
    assert export(video, out, keep_segments=world, captions="sidecar", words=WORDS)["captions_path"] == str(
        tmp_path / "captioned (2).srt"
    )
    again = export(video, out, keep_segments=world, captions="sidecar", words=WORDS)
    assert again["captions_path"] == str(tmp_path / "captioned (3).srt")
    assert srt.read_text(encoding="utf-8") == first
    assert "world" in (tmp_path / "captioned (3).srt").read_text(encoding="utf-8")


def test_sidecar_captions_in_webvtt_take_the_vtt_name_and_never_replace_a_file(video, tmp_path):
    out = tmp_path / "captioned.mp4"
    (tmp_path / "captioned.vtt").write_text("mine", encoding="utf-8")
    result = export(video, out, keep_segments=[{"start": 0.2, "end": 0.6}, {"start": 1.1, "end": 1.6}],
                    captions="sidecar", captions_format="vtt", words=WORDS, deleted_indices=[1])  # fmt: skip
    assert result["captions_path"] == str(tmp_path / "captioned (2).vtt")
    assert (tmp_path / "captioned (2).vtt").read_text(encoding="utf-8") == (
        "WEBVTT\n\n00:00:00.000 --> 00:00:00.400\nHello\n\n00:00:00.400 --> 00:00:00.880\nworld\n"
    )
    assert (tmp_path / "captioned.vtt").read_text(encoding="utf-8") == "mine"


def test_burnt_in_captions_show_in_the_picture(video, tmp_path):
    plain, captioned = tmp_path / "plain.mp4", tmp_path / "burnt.mp4"
    keep = [{"start": 0, "end": 2}]
    export(video, plain, keep_segments=keep)
    export(video, captioned, keep_segments=keep, captions="burn-in",
           words=[{"word": "WWWWWW", "start": 0.0, "end": 2.0}], deleted_indices=[])  # fmt: skip
    a, b = gray_frame(plain, 25), gray_frame(captioned, 25)
    top = difference(a[: len(a) // 2], b[: len(b) // 2])
    bottom = difference(a[len(a) // 2 :], b[len(b) // 2 :])
    assert bottom > 5 * max(top, 100)


# Clips, formats and modes ------------------------------------------------------------------------


def test_an_appended_clip_adds_its_length_in_the_output_frame(video, square_clip, tmp_path):
    out = tmp_path / "with_outro.mp4"
    export(video, out, keep_segments=[{"start": 1, "end": 2.5}], additional_clips=[str(square_clip)])
    picture, sound = lengths(out)
    assert abs(picture - 3.5) <= FRAME and abs(sound - 3.5) <= FRAME
    video_stream = streams(out)["video"]
    assert (video_stream["width"], video_stream["height"], video_stream["r_frame_rate"]) == (320, 240, "25/1")


def test_fast_mode_copies_an_untouched_whole_file(video, tmp_path):
    out = tmp_path / "copy.mp4"
    result = export(video, out, keep_segments=[{"start": 0, "end": 4}], mode="fast", resolution="1080p")

    def video_md5(path):
        return subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-map", "0:v", "-c", "copy",
                               "-f", "md5", "-"], capture_output=True, text=True, check=True).stdout  # fmt: skip

    assert result["stream_copy"] is True
    assert video_md5(out) == video_md5(video)


def test_single_clip_export_is_cut_exactly(video, tmp_path):
    out = tmp_path / "Best_bit_clip.mp4"
    body = {"input_path": str(video), "output_path": str(out), "keep_segments": [{"start": 1.02, "end": 2.5}],
            "mode": "fast", "format": "mp4"}  # fmt: skip
    result = run_export(parse_export_request(body), lambda *_: None)
    assert result["stream_copy"] is False
    picture, sound = lengths(out)
    assert abs(picture - 1.48) <= FRAME and abs(sound - 1.48) <= FRAME
    assert (streams(out)["video"]["width"], streams(out)["video"]["height"]) == (320, 240)


def test_webm_export(video, tmp_path):
    out = tmp_path / "edited.webm"
    export(video, out, keep_segments=[{"start": 1, "end": 2}], format="webm")
    assert {s["codec_name"] for s in probe(out)["streams"]} == {"vp9", "opus"}
    assert float(probe(out)["format"]["duration"]) == pytest.approx(1.0, abs=FRAME)


def test_burnt_in_captions_on_a_sound_only_export_render_the_sound_and_say_so(tone, tmp_path):
    out = tmp_path / "tone.mp4"
    result = export(tone, out, keep_segments=[{"start": 0, "end": 1}], captions="burn-in",
                    words=[{"word": "hi", "start": 0.1, "end": 0.5}], deleted_indices=[])  # fmt: skip
    assert result["notes"] == [NO_PICTURE_FOR_CAPTIONS]
    assert [s["codec_type"] for s in probe(out)["streams"]] == ["audio"]


def test_wav_export_of_a_sound_only_source(tone, tmp_path):
    out = tmp_path / "tone_edited.wav"
    export(tone, out, keep_segments=[{"start": 0.25, "end": 1.0}, {"start": 1.5, "end": 2.123}], format="wav")
    (stream,) = probe(out)["streams"]
    assert stream["codec_name"] == "pcm_s16le"
    assert float(stream["duration"]) == pytest.approx(1.373, abs=1e-4)


def played_samples(path: Path) -> int:
    """The samples a decoder plays: the MP3 container's own duration counts whole frames and
    the encoder's delay, which the LAME header tells players to skip."""
    text = analyse(path, 0, 3600, "astats=metadata=1,ametadata=print:key=lavfi.astats.Overall.Number_of_samples")
    return int(float(re.findall(r"Number_of_samples=([\d.]+)", text)[-1]))


@pytest.mark.parametrize("fmt, codec", [("mp3", "mp3"), ("m4a", "aac")])
def test_podcast_formats_from_a_video_keep_the_cut_length_and_reach_the_loudness_target(
    video, tmp_path, fmt, codec
):
    audio_frame = 1024 / 44100  # the `video` fixture's sound is 44.1 kHz mono
    kept = 0.75 + 1.623
    for normalise in (False, True):
        out = tmp_path / f"episode{normalise:d}.{fmt}"
        export(video, out, keep_segments=[{"start": 0.25, "end": 1.0}, {"start": 1.5, "end": 3.123}],
               format=fmt, normalize_loudness=normalise, normalize_target_lufs=-16, enhanceAudio=normalise)  # fmt: skip
        (stream,) = probe(out)["streams"]  # the picture is dropped
        assert stream["codec_name"] == codec
        assert abs(played_samples(out) - round(kept * 44100)) <= 1024
        if fmt == "m4a":
            assert float(stream["duration"]) == pytest.approx(kept, abs=audio_frame)
    report = analyse(out, 0, kept, "ebur128")
    integrated = float(re.search(r"I:\s+(-?[\d.]+) LUFS", report[report.rindex("Summary:") :]).group(1))
    assert integrated == pytest.approx(-16, abs=1.0)


# Failures ----------------------------------------------------------------------------------------


def test_a_failed_render_leaves_nothing_and_reports_ffmpeg(video, tmp_path, monkeypatch):
    real = graph.build_plan

    def broken(*args, **kwargs):
        plan = real(*args, **kwargs)
        plan.graphs[-1] = plan.graphs[-1].replace("concat=", "no_such_filter=", 1)
        return plan

    monkeypatch.setattr(runner, "build_plan", broken)
    (tmp_path / "broken.mp4").write_bytes(b"the previous export")
    with pytest.raises(ProcessingError, match="no_such_filter"):
        export(video, tmp_path / "broken.mp4", keep_segments=CUTS, captions="sidecar", words=WORDS)
    assert [p.name for p in tmp_path.iterdir()] == ["broken.mp4"]
    assert (tmp_path / "broken.mp4").read_bytes() == b"the previous export"


def test_a_cancelled_export_stops_and_leaves_nothing(video, tmp_path):
    cancel = threading.Event()
    body = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": CUTS}
    with pytest.raises(Cancelled):
        run_export(parse_export_request(body), lambda percent, stage: cancel.set(), cancel)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    "fields, field",
    [
        ({"remove_background": True}, "remove_background"),  # a sound-only source has no picture
        ({"additional_clips": ["/nonexistent/outro.mp4"]}, "additional_clips[0]"),
        ({"output_path": "/nonexistent/folder/out.wav"}, "output_path"),
    ],
)
def test_requests_that_cannot_be_rendered(tone, tmp_path, fields, field):
    body = {"output_path": str(tmp_path / "out.wav"), "keep_segments": [{"start": 0, "end": 1}], **fields}
    with pytest.raises(InvalidInput) as caught:
        run_export(parse_export_request({"input_path": str(tone), **body}), lambda *_: None)
    assert caught.value.field == field


def test_the_input_reached_through_a_link_is_never_overwritten(video, tmp_path):
    link = tmp_path / "link.mp4"
    link.symlink_to(video)
    with pytest.raises(FieldError, match="^output_path: "):
        export(video, link, keep_segments=[{"start": 0, "end": 1}])


def test_a_replaced_background_supplies_the_picture_and_the_recording_the_sound(video, tmp_path, monkeypatch):
    calls = []

    def replace_with_black(input_path, output_path, replacement, value):
        calls.append((input_path, replacement, value))
        ffmpeg("-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=4", "-c:v", "libx264", "-preset", "ultrafast",
               output_path)  # fmt: skip
        return {"output_path": output_path}

    monkeypatch.setattr(background, "is_available", lambda: {"available": True})
    monkeypatch.setattr(background, "remove_background_on_export", replace_with_black)
    out = tmp_path / "replaced.mp4"
    export(video, out, keep_segments=[{"start": 1, "end": 2}], remove_background=True,
           background_replacement="color", background_replacement_value="#000000")  # fmt: skip
    assert calls == [(str(video), "color", "#000000")]
    assert max(gray_frame(out, 5)) < 40
    assert level(out, 0.2, 0.8)[0] > -30
    assert [p.name for p in tmp_path.iterdir()] == ["replaced.mp4"]


def test_background_removal_without_mediapipe_says_so(video, tmp_path, monkeypatch):
    monkeypatch.setattr(background, "is_available", lambda: {"available": False})
    with pytest.raises(FieldError, match="MediaPipe") as caught:
        export(video, tmp_path / "out.mp4", keep_segments=[{"start": 0, "end": 1}], remove_background=True)
    assert caught.value.field == "remove_background"
