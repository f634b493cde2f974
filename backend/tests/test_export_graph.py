"""The pure builders of an export: layout decisions, gain curves and ffmpeg command lines."""

import re
from dataclasses import replace
from fractions import Fraction

import pytest

from quillora_backend.errors import FieldError
from quillora_backend.export.envelope import (
    CONTROL_RATE,
    ducking_curve,
    speech_from_silencedetect,
    zone_gain_curve,
)
from quillora_backend.export.cutting import atempo_chain
from quillora_backend.export.graph import LOUDNESS_MEASURE, RenderSources, build_plan, stream_copy_plan
from quillora_backend.export.layout import can_stream_copy, clip_to_media, decide_layout, frame_size
from quillora_backend.export.loudness import LoudnessCorrection, Measured, correction_filters, fit_loudness
from quillora_backend.export.reading import pieces_on_read_timeline, plan_runs, seek_gap
from quillora_backend.export.request import GainSpan, Span, SpeedSpan, parse_export_request
from quillora_backend.export.timeline import build_timeline
from quillora_backend.media_info import AudioFacts, MediaFacts, VideoFacts, facts_from_probe, render_rate

VIDEO = VideoFacts(index=0, width=1280, height=720, rate=Fraction(30), codec="h264")
AUDIO = AudioFacts(index=1, sample_rate=48000, channels=2, codec="aac")
MAIN = MediaFacts("/media/talk.mp4", 10.0, VIDEO, AUDIO)
SOUND_ONLY = MediaFacts("/media/talk.wav", 10.0, None, AudioFacts(0, 44100, 1, "pcm_s16le"))
CLIP = MediaFacts("/media/outro.mov", 3.0, VideoFacts(0, 640, 640, Fraction(25), "h264"), None)
MUSIC = MediaFacts("/media/song.mp3", 100.0, None, AudioFacts(0, 44100, 2, "mp3"))


def request(**changes):
    body = {"input_path": "/media/talk.mp4", "output_path": "/out/talk_edited.mp4", "mode": "reencode",
            "keep_segments": [{"start": 1, "end": 3}, {"start": 4, "end": 9}], **changes}  # fmt: skip
    return parse_export_request(body)


def plan(main=MAIN, stage="render", **changes):
    req = request(**changes)
    clips = (CLIP,) * len(req.additional_clips)
    music = MUSIC if req.background_music else None
    layout = decide_layout(req, main, clips, music)
    sources = RenderSources(main, clips, music, burn_captions=req.captions == "burn-in",
                            cleaned_sound="cleaned_sound.wav" if req.enhance_audio else None,
                            speech=((0.5, 2.0),), loudness=LoudnessCorrection(16.0, True, -3.0))  # fmt: skip
    return build_plan(req, layout, sources, stage=stage)


# Layout ------------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "resolution, width, height, expected",
    [
        ("1080p", 1280, 720, (1920, 1080)),
        ("720p", 1920, 1080, (1280, 720)),
        ("4k", 1920, 1080, (3840, 2160)),
        ("1080p", 1080, 1920, (1080, 1920)),  # portrait stays portrait
        ("720p", 320, 240, (960, 720)),
        (None, 321, 241, (322, 242)),  # no resolution: the source's size, made even
    ],
)
def test_frame_size_keeps_the_aspect_ratio(resolution, width, height, expected):
    assert frame_size(resolution, width, height) == expected


def test_probe_facts_skip_cover_art_and_apply_rotation():
    probe = {"format": {"duration": "5.0"}, "streams": [
        {"index": 0, "codec_type": "video", "codec_name": "mjpeg", "disposition": {"attached_pic": 1}},
        {"index": 1, "codec_type": "video", "codec_name": "h264", "width": 1920, "height": 1080,
         "avg_frame_rate": "2997/100", "side_data_list": [{"rotation": -90}]},
        {"index": 2, "codec_type": "audio", "codec_name": "aac", "sample_rate": "44100", "channels": 1},
    ]}  # fmt: skip
    facts = facts_from_probe("/media/phone.mp4", probe)
    assert (facts.video.index, facts.video.width, facts.video.height) == (1, 1080, 1920)
    assert facts.video.rate == Fraction(30000, 1001)  # a variable rate near 29.97 renders at 29.97
    assert facts.audio.index == 2


@pytest.mark.parametrize(
    "stream, rate",
    [
        ({"avg_frame_rate": "25/1", "r_frame_rate": "25/1"}, Fraction(25)),
        ({"avg_frame_rate": "0/0", "r_frame_rate": "90000/1"}, Fraction(30)),  # time base, not a rate
        ({"avg_frame_rate": "1234/100"}, Fraction(617, 50)),
        ({"avg_frame_rate": "30/1"}, Fraction(30)),  # the nearest standard rate, not 29.97
    ],
)
def test_render_rate(stream, rate):
    assert render_rate(stream) == rate


@pytest.mark.parametrize(
    "changes, main, expected",
    [
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}]}, MAIN, True),
        ({"mode": "fast", "keep_segments": [{"start": 0.02, "end": 9.98}], "captions": "sidecar"}, MAIN, True),
        ({"mode": "reencode", "keep_segments": [{"start": 0, "end": 10}]}, MAIN, False),
        ({"mode": "fast", "keep_segments": [{"start": 1, "end": 10}]}, MAIN, False),
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}], "global_gain_db": 3}, MAIN, False),
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}], "format": "webm"}, MAIN, False),
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}], "format": "wav"}, SOUND_ONLY, True),
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}], "format": "m4a"}, MAIN, True),  # its AAC
        ({"mode": "fast", "keep_segments": [{"start": 0, "end": 10}], "format": "mp3"}, MAIN, False),
    ],
)
def test_fast_mode_copies_only_an_untouched_whole_file(changes, main, expected):
    assert can_stream_copy(request(**changes), main) is expected


def test_keep_segments_are_clipped_to_the_media():
    segments = [Span(1, 3), Span(9, 10.2), Span(10.5, 11)]
    assert clip_to_media(segments, 10.0) == (Span(1, 3), Span(9, 10.0))
    with pytest.raises(FieldError, match="^keep_segments: "):
        clip_to_media([Span(12, 13)], 10.0)


@pytest.mark.parametrize(
    "mode, resolution, size",
    [("reencode", "1080p", (1920, 1080)), ("reencode", None, (1280, 720)), ("fast", "1080p", (1280, 720))],
)
def test_a_fast_export_that_must_re_encode_keeps_the_source_size(mode, resolution, size):
    changes = {"mode": mode} | ({"resolution": resolution} if resolution else {})
    layout = decide_layout(request(**changes), MAIN, (), None)
    assert (layout.width, layout.height) == size


def test_sound_only_outputs():
    layout = decide_layout(request(format="wav"), MAIN, (), None)
    assert (layout.video, layout.audio, layout.sample_rate, layout.channels) == (False, True, 48000, 2)
    layout = decide_layout(request(format="webm"), SOUND_ONLY, (), None)
    assert (layout.video, layout.sample_rate, layout.channels) == (False, 48000, 1)  # Opus needs 48 kHz
    silent = MediaFacts("/m.mp4", 5, VIDEO, None)
    layout = decide_layout(request(additional_clips=["/media/outro.mov"]), silent, (SOUND_ONLY,), None)
    assert (layout.audio, layout.sample_rate) == (True, 48000)  # not the clip's 44.1 kHz
    with pytest.raises(FieldError, match="^format: "):
        decide_layout(request(format="wav"), MediaFacts("/m.mp4", 5, VIDEO, None), (), None)


# Gain curves -------------------------------------------------------------------------------------


def at(curve, t):
    return curve[round(t * CONTROL_RATE)]


def test_zone_curve_mutes_inside_ramps_outside_and_adds_gains():
    curve = zone_gain_curve(10, [Span(1, 2)], [GainSpan(4, 6, 6.0), GainSpan(5, 6, 6.0)])
    assert at(curve, 0.5) == 1 and at(curve, 1.0) == 0 and at(curve, 1.999) == 0
    assert 0 < at(curve, 0.997) < 1 and at(curve, 2.01) == 1
    assert at(curve, 4.5) == pytest.approx(10 ** (6 / 20), rel=1e-5)
    assert at(curve, 5.5) == pytest.approx(10 ** (12 / 20), rel=1e-5)
    assert len(curve) >= 11 * CONTROL_RATE  # outlasts the sound


def test_ducking_curve_follows_attack_and_release():
    curve = ducking_curve(10, [(2.0, 4.0)], duck_db=6, attack_ms=100, release_ms=500)
    ducked = 10 ** (-6 / 20)
    assert at(curve, 1.9) == 1
    assert ducked < at(curve, 2.05) < 1  # half-way down the attack
    assert at(curve, 2.2) == pytest.approx(ducked, rel=1e-4) and at(curve, 3.9) == pytest.approx(ducked, rel=1e-4)
    assert ducked < at(curve, 4.25) < 1 and at(curve, 4.6) == 1


def test_speech_is_what_lies_between_the_pauses():
    log = """[silencedetect @ 0x1] silence_start: 0
[silencedetect @ 0x1] silence_end: 1.2 | silence_duration: 1.2
[silencedetect @ 0x1] silence_start: 3.5
[silencedetect @ 0x1] silence_end: 4.1 | silence_duration: 0.6
[silencedetect @ 0x1] silence_start: 8.25
"""
    assert speech_from_silencedetect(log, 10) == [(1.2, 3.5), (4.1, 8.25)]
    assert speech_from_silencedetect("", 10) == [(0.0, 10)]


# Command lines -----------------------------------------------------------------------------------


def chains(graph):
    return graph.strip().split(";\n")


def test_cuts_keep_exact_frames_and_samples():
    built = plan(resolution="720p")
    picture, sound = built.graphs
    # One select keeps the pieces' frames, windows half a frame before each grid point.
    assert picture.startswith(
        "[0:0]fps=fps=30/1:start_time=0,select='if(lt(t,3.983333),gte(t,0.983333)*lt(t,2.983333),"
        "gte(t,3.983333)*lt(t,8.983333))',setpts=N*1/(30*TB),tpad=stop_mode=clone:stop=-1,trim=end_frame=210,"
        "scale=w=1280:h=720"
    )
    assert "split" not in picture
    # The sound comes in blocks of a second from its own small graph, and is cut to the sample.
    assert built.files["sound.lavfi"] == (
        "amovie=recording:si=1,aresample=48000:async=1:first_pts=0,"
        "aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=stereo,"
        "atrim=end_sample=480000,asetnsamples=n=48000:p=0[out0]\n"  # read to a second past the last piece
    )
    assert built.inputs == ["-t", "10.000000", "-i", "file:/media/talk.mp4",
                            "-f", "lavfi", "-graph_file", "sound.lavfi", "-i", "sound.lavfi"]  # fmt: skip
    assert "[as0]atrim=start_sample=48000:end_sample=144000,asetpts=PTS-STARTPTS,afade=t=in:ss=0:ns=240," \
           "afade=t=out:ss=95760:ns=240[pa0]" in sound  # fmt: skip
    assert "[as1]atrim=start_sample=192000:end_sample=432000," in sound
    assert "concat=n=2:v=0:a=1,apad=whole_len=336000,atrim=end_sample=336000[ma]" in sound
    assert sound.endswith("asetnsamples=n=1024:p=0,asetpts=N/SR/TB[aout]\n")  # to the encoder a frame at a time
    assert built.duration == pytest.approx(7.0)
    argv = built.argv(["/work/render.0.graph", "/work/render.1.graph"], "file:/out/.tmp.mp4")
    assert argv[:2] == ["ffmpeg", "-nostdin"] and argv[-1] == "file:/out/.tmp.mp4"
    assert argv[argv.index("-i") + 1] == "file:/media/talk.mp4"
    assert argv.count("-filter_complex_script") == 2
    assert ["-progress", "pipe:1"] == argv[argv.index("-progress") : argv.index("-progress") + 2]
    assert "libx264" in argv and "aac" in argv and "+faststart" in argv


def test_many_cuts_keep_the_picture_graph_small_and_group_the_sound_branches():
    keep = [{"start": i * 0.09, "end": i * 0.09 + 0.05} for i in range(100)]
    picture, sound = plan(keep_segments=keep).graphs
    assert picture.count("gte(t,") == 100 and picture.count(";") == 1  # one chain and the final stamps
    assert picture.count("if(") == 99  # a search tree: about 7 comparisons a frame, not 100
    widths = [int(w) for w in re.findall(r"asplit=(\d+)", sound)]
    assert max(widths) <= 11 and sum(widths) >= 100
    assert sound.count("[pa") == 2 * 100


def test_a_piece_at_another_speed_is_mapped_onto_its_stretch_of_the_output():
    picture, sound = plan(speed_ranges=[{"start": 5, "end": 7, "speed": 2}]).graphs
    # Pieces 1-3, 4-5, 5-7 (twice as fast), 7-9 start on the output at 0, 2, 3 and 4 s.
    assert "(3+(T-5)/2)/TB" in picture and "(4+(T-7)/1)/TB" in picture
    assert "',fps=fps=30/1,tpad=" in picture  # back on the frame grid
    assert "atempo=2,apad=whole_len=48000,atrim=end_sample=48000" in sound


@pytest.mark.parametrize(
    "changes, present, absent",
    [
        ({}, [], ["amultiply", "atempo", "loudnorm", "subtitles", "crop", "amix", "afftdn", "volume="]),
        ({"mute_ranges": [{"start": 2, "end": 2.5}]}, ["amovie=zones.wav,aresample=48000", "[recorded][zones]amultiply"],
         []),
        ({"global_gain_db": -4}, ["volume=-4dB"], ["amultiply"]),
        ({"speed_ranges": [{"start": 5, "end": 7, "speed": 0.25}]}, ["atempo=0.5,atempo=0.5"], []),
        ({"zoom": {"enabled": True, "zoomFactor": 2, "panX": 1, "panY": -1}},
         ["crop=w=iw/2:h=ih/2:x=(iw-ow)*1:y=(ih-oh)*0,scale=w=1280:h=720"], []),
        ({"captions": "burn-in", "words": []}, ["subtitles=filename=captions.srt"], []),
        ({"additional_clips": ["/media/outro.mov"]},
         ["force_original_aspect_ratio=decrease", "pad=w=1280:h=720", "anullsrc=r=48000:cl=stereo",
          "concat=n=2:v=1:a=0[jv]", "concat=n=2:v=0:a=1[ja]", "-i file:/media/outro.mov"], []),
        ({"background_music": {"path": "/media/song.mp3", "duckingEnabled": True}},
         ["amovie=music:si=0:loop=0,", "amovie=ducking.wav", "[music][ducking]amultiply", "amix"],
         ["/media/song.mp3"]),
        ({"background_music": {"path": "/media/song.mp3", "duckingEnabled": False}}, ["amix"], ["ducking"]),
    ],
)
def test_effects_in_the_graph(changes, present, absent):
    built = plan(**changes)
    text = built.graph + " " + " ".join(built.inputs)
    for fragment in present:
        assert fragment in text
    for fragment in absent:
        assert fragment not in text


def limited_by(slope: float, measured: Measured, ceiling: float):
    """A stand-in for measuring limited sound: past the limiter's onset each dB of gain adds
    `slope` LU. Records the trial gains."""
    onset = ceiling - measured.true_peak
    trials = []

    def measure(correction: LoudnessCorrection) -> float:
        trials.append(correction.gain_db)
        assert correction.limit and correction.ceiling_db == ceiling
        return measured.loudness + onset + (correction.gain_db - onset) * slope

    return measure, trials


@pytest.mark.parametrize(
    "measured, target, slope, gain, limit, note",
    [
        (Measured(-30, -20), -16, 1.0, 14.0, False, False),  # the peaks leave room: one exact gain
        (Measured(-20, -6), -14, 0.5, 8.0, True, False),  # onset at +4 dB, then 2 dB of gain per LU
        (Measured(-20, -6), -9, 0.2, 16.0, True, True),  # would need 35 dB of limiting: held at 12
    ],
)
def test_loudness_is_fitted_by_gain_then_limiting_up_to_a_bound(measured, target, slope, gain, limit, note):
    measure, trials = limited_by(slope, measured, -2.0)
    fit = fit_loudness(target, measured, -2.0, measure)
    assert fit.correction == LoudnessCorrection(pytest.approx(gain, abs=0.3), limit, -2.0)
    assert len(trials) <= 4 and (trials == []) is (not limit)
    assert (fit.note is not None) is note
    if note:
        assert fit.note.startswith(f"Loudness reached {fit.loudness:.1f} LUFS rather than {target} LUFS")


def test_a_limited_correction_limits_at_four_times_the_rate_and_returns_to_it():
    text = correction_filters(LoudnessCorrection(6.0, True, -2.0), 44100)
    assert text.startswith("volume=6.000dB,aresample=176400,alimiter=limit=0.79433:level=false")
    assert text.endswith(":latency=1,aresample=44100")  # its look-ahead delay compensated
    assert correction_filters(LoudnessCorrection(-3.5, False), 44100) == "volume=-3.500dB"


def test_source_time_effects_come_before_the_cut_and_whole_output_effects_after():
    built = plan(mute_ranges=[{"start": 2, "end": 3}], normalize_loudness=True)
    assert "amultiply" in built.files["sound.lavfi"]  # the recording's sound, on its own time axis
    lines = chains(built.graphs[1])
    position = {key: next(i for i, line in enumerate(lines) if key in line)
                for key in ("asplit", "concat", "alimiter")}  # fmt: skip
    assert position["asplit"] < position["concat"] < position["alimiter"]


def test_analysis_passes_read_sound_only_and_write_nothing():
    speech = plan(stage="speech", background_music={"path": "/media/song.mp3"})
    assert "silencedetect=n=-40dB" in speech.graph and "amix" not in speech.graph
    assert "trim=" not in speech.graph.replace("atrim=", "") and speech.outputs[-2:] == ["-f", "null"]
    loudness = plan(stage="loudness", normalize_loudness=True, background_music={"path": "/media/song.mp3"})
    assert "amix" in loudness.graph and LOUDNESS_MEASURE in loudness.graph and loudness.outputs[-2:] == ["-f", "null"]


@pytest.mark.parametrize(
    "fmt, main, codecs",
    [
        ("mp4", MAIN, ["libx264", "aac", "mp4"]),
        ("mov", MAIN, ["libx264", "aac", "mov"]),
        ("webm", MAIN, ["libvpx-vp9", "libopus", "webm"]),
        ("wav", SOUND_ONLY, ["pcm_s16le", "wav"]),
        ("mp3", SOUND_ONLY, ["libmp3lame", "128k", "mp3"]),  # one voice channel: 128 kb/s
        ("mp3", MAIN, ["libmp3lame", "192k", "mp3"]),  # stereo: 192 kb/s, and the picture dropped
        ("m4a", MAIN, ["aac", "192k", "+faststart", "ipod"]),
        ("m4a", SOUND_ONLY, ["aac", "128k", "+faststart", "ipod"]),
    ],
)
def test_formats_choose_their_encoders(fmt, main, codecs):
    built = plan(main=main, format=fmt, input_path=main.path)
    for codec in codecs:
        assert codec in built.outputs
    assert ("[vout]" in built.outputs) is (fmt in ("mp4", "mov", "webm"))


@pytest.mark.parametrize("fmt", ["mp3", "m4a"])
def test_podcast_formats_share_the_sound_graph_of_wav(fmt):
    """Enhancement and loudness are in the one sound graph: only the encoder differs."""
    changes = {"enhanceAudio": True, "normalize_loudness": True, "normalize_target_lufs": -16}
    wav, other = plan(format="wav", **changes), plan(format=fmt, **changes)
    assert other.graph == wav.graph and "alimiter" in wav.graph


def test_sound_only_source_has_no_picture_chain():
    graph = plan(main=SOUND_ONLY, input_path=SOUND_ONLY.path, format="wav").graph
    assert "fps=" not in graph and "concat=n=2:v=0:a=1,apad=" in graph


def test_stream_copy_plan_maps_and_copies():
    req = request(mode="fast", keep_segments=[{"start": 0, "end": 10}])
    built = stream_copy_plan(req, decide_layout(req, MAIN, (), None), MAIN)
    assert built.graph == "" and "-filter_complex_script" not in built.argv([], "file:/out/x.mp4")
    assert built.outputs[:6] == ["-map", "0:0", "-map", "0:1", "-c", "copy"]


def test_atempo_chain_covers_every_speed():
    assert atempo_chain(1) == [] and atempo_chain(3) == ["atempo=3"]
    assert atempo_chain(0.2) == ["atempo=0.5", "atempo=0.5", "atempo=0.8"]


def test_user_paths_appear_only_as_file_inputs():
    odd = "/media/it's [a];b,c:d.mp4"
    built = plan(main=MediaFacts(odd, 10, VIDEO, AUDIO), input_path=odd, captions="burn-in", words=[])
    assert odd not in built.graph
    assert "file:" + odd in built.inputs
    assert re.search(r"subtitles=filename=captions\.srt", built.graph)


def test_a_caption_file_timed_on_the_source_is_burnt_in_before_the_cut():
    req = replace(request(), subtitle_file="/media/talk.ass")
    sources = RenderSources(MAIN, source_subtitles="source_subtitles.ass")
    graph = build_plan(req, decide_layout(req, MAIN, (), None), sources).graph
    assert "fps=fps=30/1:start_time=0,subtitles=filename=source_subtitles.ass,select=" in graph  # ASS keeps its style
    assert "/media/talk.ass" not in graph


def test_distant_pieces_are_read_in_runs_that_skip_the_cut_stretches():
    long_main = MediaFacts("/media/talk.mp4", 600.0, VIDEO, AUDIO, start_time=1.4)
    built = plan(main=long_main, keep_segments=[{"start": 10, "end": 20}, {"start": 300, "end": 310}])
    assert "recording.ffconcat" not in built.inputs  # read by a source filter, timestamps as they come
    assert built.files["recording.ffconcat"] == (  # in the file's own time, which starts at 1.4 s
        "ffconcat version 1.0\nfile recording\ninpoint 11.133333\noutpoint 21.666667\n"
        "file recording\ninpoint 301.133333\noutpoint 311.666667\n"
    )
    # The second run starts 10.533334 s into the read timeline; its piece is selected there.
    assert built.graphs[0].startswith(
        "movie=recording.ffconcat:f=concat:format_opts=segment_time_metadata=1:si=0,select=concatdec_select,"
        "tpad=stop=1:stop_mode=clone,fps=fps=30/1:start_time=0,select='if(lt(t,10.783334),"
    )
    assert "gte(t,10.783334)*lt(t,20.783334)" in built.graphs[0]
    assert "amovie=recording:si=1,asetpts=PTS-1.400000/TB," in built.files["sound.lavfi"]
    assert "/media/talk.mp4" not in built.graph


def test_runs_gather_pieces_closer_than_the_seek_gap_and_start_on_the_frame_grid():
    rate = Fraction(25)
    pieces = build_timeline([Span(0.1, 1), Span(3, 4), Span(20.01, 21)], [SpeedSpan(3.5, 4, 2.0)],
                            rate=rate, sample_rate=48000).pieces  # fmt: skip
    runs = plan_runs(pieces, rate, 5.0)
    assert [(r.source_start, r.source_end, r.start) for r in runs] == [(0.0, 4.24, 0.0), (19.72, 21.28, 4.24)]
    assert plan_runs(pieces[:3], rate, 5.0) == ()  # one run reads straight through
    assert len(plan_runs(pieces, rate, 20.0)) == 0
    moved = pieces_on_read_timeline(pieces, runs)
    assert moved[-1].read_from == pytest.approx(4.24 + pieces[-1].read_from - 19.72)


@pytest.mark.parametrize(
    "width, height, rate, gap",
    [(640, 360, 30, 5.0), (1280, 720, 30, 1.25), (1920, 1080, 30, 1.0), (320, 240, 25, 10.0)],
)
def test_larger_pictures_seek_across_shorter_gaps(width, height, rate, gap):
    assert seek_gap(width, height, Fraction(rate)) == pytest.approx(gap)
