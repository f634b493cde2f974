"""Timelines for other editors: frame maths, the three writers, and a render of the MLT file."""

import re
import shutil
import subprocess
from dataclasses import replace
from fractions import Fraction
from xml.etree import ElementTree

import pytest
from conftest import duration, probe, recording

from quillora_backend.errors import FieldError
from quillora_backend.export.request import GainSpan, Span, SpeedSpan
from quillora_backend.handoff.clips import MUTED_DB, Edit, Source, build_clips
from quillora_backend.handoff.edl import write_edl
from quillora_backend.handoff.export import export_timeline, parse_timeline_request
from quillora_backend.handoff.fcpxml import write_fcpxml
from quillora_backend.handoff.mlt import write_kdenlive, write_shotcut
from quillora_backend.handoff.timecode import timecode

NTSC = Fraction(30000, 1001)
RATES = [Fraction(25), NTSC, Fraction(30)]


def source(rate=Fraction(25), channels=2, video=True) -> Source:
    return Source("/media/my talk.mp4", "my talk.mp4", rate, round(600 * rate), 1280 if video else 0,
                  720 if video else 0, video, True, 48000, channels)  # fmt: skip


def edit(segments, rate=Fraction(25), mutes=(), gains=(), speeds=(), **kind) -> Edit:
    clips = build_clips([Span(*s) for s in segments], [Span(*m) for m in mutes], [GainSpan(*g) for g in gains],
                        [SpeedSpan(*s) for s in speeds], rate)  # fmt: skip
    return Edit(source(rate, **kind), clips, "my talk (edited)")


def hundred_segments():
    return [(i * 5.0 + 0.0137 * (i % 5), i * 5.0 + 2.2) for i in range(100)]


# Frame maths -------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "frame, rate, text",
    [
        (0, Fraction(25), "00:00:00:00"),
        (24, Fraction(25), "00:00:00:24"),
        (90_000, Fraction(25), "01:00:00:00"),
        (1_800, Fraction(30), "00:01:00:00"),
        (1_799, NTSC, "00:00:59;29"),
        (1_800, NTSC, "00:01:00;02"),  # labels ;00 and ;01 are skipped at each minute
        (17_982, NTSC, "00:10:00;00"),  # ... except every tenth
        (107_892, NTSC, "01:00:00;00"),  # one hour of clock time
        (3_600, Fraction(60000, 1001), "00:01:00;04"),
        (1_440, Fraction(24000, 1001), "00:01:00:00"),  # 23.976 has no drop-frame count
    ],
)
def test_timecode(frame, rate, text):
    assert timecode(frame, rate) == text


@pytest.mark.parametrize("rate", RATES)
@pytest.mark.parametrize("segments", [[(1.013, 4.5)], hundred_segments()], ids=["1 segment", "100 segments"])
def test_clips_are_frame_exact_and_the_record_runs_on(rate, segments):
    clips = build_clips([Span(*s) for s in segments], [], [], [], rate)
    kept = sum(end - start for start, end in segments)
    assert len(clips) == len(segments)
    assert abs(clips[-1].record_out / rate - kept) <= 0.5 / rate  # the kept sum, within half a frame
    assert all(a.record_out == b.record_in for a, b in zip(clips, clips[1:]))
    for clip, (start, end) in zip(clips, segments):
        assert clip.source_frames == clip.record_frames
        assert abs(clip.source_in / rate - start) <= 0.5 / rate  # the frame nearest the cut


def test_mute_gain_and_speed_zones_split_the_clips():
    clips = build_clips(
        [Span(0, 10)],
        mutes=[Span(2, 3)],
        gains=[GainSpan(5, 8, 6.0), GainSpan(7, 8, -2.0)],
        speeds=[SpeedSpan(6, 9, 2.0), SpeedSpan(8, 10, 0.5)],  # overlapping: the first listed holds
        rate=Fraction(25),
    )
    assert [(c.source_in, c.source_out, c.speed, c.gain_db, c.muted) for c in clips] == [
        (0, 50, 1.0, 0.0, False),
        (50, 75, 1.0, MUTED_DB, True),
        (75, 125, 1.0, 0.0, False),
        (125, 150, 1.0, 6.0, False),
        (150, 175, 2.0, 6.0, False),
        (175, 200, 2.0, 4.0, False),  # gains add up
        (200, 226, 2.0, 0.0, False),
        (226, 251, 0.5, 0.0, False),  # reading runs on where the previous piece stopped
    ]
    # 6-9 s at 2x is 37.5 frames; the running total rounds to 38, as the render does.
    assert [c.record_frames for c in clips] == [50, 25, 50, 25, 12, 13, 13, 50]
    assert all(a.record_out == b.record_in for a, b in zip(clips, clips[1:]))


@pytest.mark.parametrize(
    "keep_from, zone_from, speed",
    [
        (8.56, 8.26, 0.5),  # rounding of 0.5x read one frame past the end
        (8.77, 8.97, 0.75),
        (8.63, 8.33, 1.25),
        (8.14, 7.8, 1.5),
        (8.0, 9.0, 2.0),
        (8.49, 8.19, 3.0),
        (8.56, 0.0, 1.0),
    ],
)
def test_every_timeline_ends_inside_a_29_97_recording_with_speed_zones(keep_from, zone_from, speed):
    recording = replace(source(NTSC), frames=300)  # 10.01 s
    clips = build_clips([Span(0, 1), Span(keep_from, 10.01)], [], [], [SpeedSpan(zone_from, 11, speed)], NTSC,
                        recording.frames)  # fmt: skip
    cut = Edit(recording, clips, "my talk (edited)")
    assert all(c.source_out <= 300 for c in clips)
    timecodes = re.findall(r"C        \S+ (\S+) \S+ \S+$", write_edl(cut), re.M)
    assert timecodes[-1] <= timecode(300, NTSC)
    last = ElementTree.fromstring(write_fcpxml(cut).split("\n", 2)[2]).findall(".//spine/asset-clip")[-1]
    end = Fraction(last.get("start")[:-1]) + Fraction(last.get("duration")[:-1])
    assert end * NTSC * Fraction(speed) <= 299 + Fraction(speed)  # its last frame shows source frame 299 at most
    for write in (write_shotcut, write_kdenlive):
        document = ElementTree.fromstring(write(cut))
        speed_of = {p.get("id"): Fraction(p.findtext("property[@name='warp_speed']") or 1)
                    for p in document.iter() if recording.path in (p.findtext("property[@name='resource']"),
                                                           p.findtext("property[@name='warp_resource']"))}  # fmt: skip
        reads = [(int(e.get("out")), speed_of[e.get("producer")]) for e in document.iter("entry")
                 if e.get("producer") in speed_of]  # fmt: skip
        assert reads and all(out * at <= 299 for out, at in reads)


def test_edl_event_numbers_keep_three_digits_past_999():
    many = edit([(i * 0.5, i * 0.5 + 0.2) for i in range(1200)])
    numbers = re.findall(r"^(\d+)  AX ", write_edl(many), re.M)
    assert len(numbers) == 1200 and {len(n) for n in numbers} == {3}
    assert numbers[998:1001] == ["999", "001", "002"] and numbers[-1] == "201"


# Writers -----------------------------------------------------------------------------------------


def test_edl_events_at_29_97_use_drop_frame_and_note_speed_and_level():
    text = write_edl(edit([(1, 3), (10, 12)], NTSC, mutes=[(2, 3)], gains=[(10, 11, -3.0)], speeds=[(11, 12, 2.0)]))
    assert text.startswith("TITLE: my talk (edited)\nFCM: DROP FRAME\n\n")
    events = re.findall(r"^(\d{3})  AX       (\S+)\s+C\s+(\S+) (\S+) (\S+) (\S+)$", text, re.M)
    assert events[0] == ("001", "AA/V", "00:00:01;00", "00:00:02;00", "01:00:00;00", "01:00:01;00")
    assert events[1][1] == "V"  # muted: the picture alone
    assert [e[4] for e in events[1:]] == [e[5] for e in events[:-1]]  # record times run on
    assert "* AUDIO LEVEL -3.0 DB" in text
    assert re.search(r"^M2   AX       059\.9                00:00:11;00$", text, re.M)
    assert text.count("* FROM CLIP NAME: my talk.mp4") == len(events) == 4


@pytest.mark.parametrize("channels, video, expected", [(1, True, "B"), (2, False, "AA"), (1, False, "A")])
def test_edl_channels_follow_the_recording(channels, video, expected):
    text = write_edl(edit([(1, 2)], channels=channels, video=video))
    assert f"001  AX       {expected:<5} C" in text


def test_fcpxml_times_are_rationals_of_the_frame_duration():
    document = ElementTree.fromstring(
        write_fcpxml(edit([(1, 3), (10, 12)], NTSC, mutes=[(2, 3)], speeds=[(11, 12, 2.0)])).split("\n", 2)[2]
    )
    assert document.get("version") == "1.10"
    assert document.find("resources/format").attrib == {"id": "r1", "frameDuration": "1001/30000s",
                                                        "width": "1280", "height": "720"}  # fmt: skip
    assert document.find("resources/asset/media-rep").get("src") == "file:///media/my%20talk.mp4"
    sequence = document.find(".//sequence")
    assert (sequence.get("tcFormat"), sequence.get("audioLayout"), sequence.get("audioRate")) == ("DF", "stereo", "48k")
    clips = sequence.findall("spine/asset-clip")
    assert [(c.get("offset"), c.get("start"), c.get("duration")) for c in clips] == [
        ("0s", "1001/1000s", "1001/1000s"),  # 30 frames from frame 30
        ("1001/1000s", "1001/500s", "1001/1000s"),
        ("1001/500s", "1001/100s", "1001/1000s"),  # 10 s is frame 300 at 29.97
        ("3003/1000s", "11011/2000s", "1001/2000s"),  # re-timed: frame 330 is 165 on the 2x time axis
    ]
    assert clips[1].find("adjust-volume").get("amount") == "-96dB"
    assert [p.attrib for p in clips[3].find("timeMap")] == [
        {"time": "0s", "value": "0s", "interp": "linear"},
        {"time": "2999997/10000s", "value": "2999997/5000s", "interp": "linear"},  # the whole asset, at 2x
    ]


def test_shotcut_entries_volume_filters_and_timewarp_producers():
    document = ElementTree.fromstring(write_shotcut(edit([(1, 3), (10, 12)], mutes=[(2, 3)], speeds=[(11, 12, 2.0)])))
    profile = document.find("profile")
    assert (profile.get("frame_rate_num"), profile.get("frame_rate_den"), profile.get("display_aspect_num")) == (
        "25", "1", "16")  # fmt: skip
    producers = {p.get("id"): {q.get("name"): q.text for q in p.findall("property")}
                 for p in (*document.findall("producer"), *document.findall("chain"))}  # fmt: skip
    assert producers["recording"]["resource"] == "/media/my talk.mp4"
    assert (producers["recording_x2"]["mlt_service"], producers["recording_x2"]["resource"]) == (
        "timewarp", "2:/media/my talk.mp4")  # fmt: skip
    entries = document.findall("playlist[@id='playlist0']/entry")
    assert [(e.get("producer"), e.get("in"), e.get("out")) for e in entries] == [
        ("recording", "25", "49"), ("recording", "50", "74"), ("recording", "250", "274"),
        ("recording_x2", "138", "150"),  # 11-12 s at 2x: 12.5 frames, 13 by the running total
    ]  # fmt: skip
    assert entries[1].find("filter/property[@name='level']").text == "-96"
    assert document.find("tractor").get("out") == str(50 + 25 + 13 - 1)


@pytest.mark.parametrize("rate", RATES)
def test_a_hundred_segments_in_every_format(rate):
    hundred = edit(hundred_segments(), rate)
    total = hundred.frames
    edl_records = re.findall(r"C        \S+ \S+ (\S+) (\S+)$", write_edl(hundred), re.M)
    assert len(edl_records) == 100 and all(a[1] == b[0] for a, b in zip(edl_records, edl_records[1:]))
    fcp = ElementTree.fromstring(write_fcpxml(hundred).split("\n", 2)[2])
    ends = [Fraction(c.get("offset")[:-1]) + Fraction(c.get("duration")[:-1]) for c in fcp.iter("asset-clip")]
    assert len(ends) == 100 and ends[-1] == total / rate
    entries = ElementTree.fromstring(write_shotcut(hundred)).findall("playlist[@id='playlist0']/entry")
    assert sum(int(e.get("out")) - int(e.get("in")) + 1 for e in entries) == total


# Requests and files ------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "changes, field",
    [({"format": "aaf"}, "format"), ({"keep_segments": []}, "keep_segments"), ({"output_path": "out.mlt"}, "output_path"),
     ({"speed_ranges": [{"start": 1, "end": 2, "speed": 50}]}, "speed_ranges[0].speed")],
)  # fmt: skip
def test_bad_timeline_requests_name_the_field(changes, field):
    body = {"input_path": "/media/a.mp4", "output_path": "/media/a.mlt", "format": "mlt",
            "keep_segments": [{"start": 0, "end": 1}], **changes}  # fmt: skip
    with pytest.raises(FieldError) as caught:
        parse_timeline_request(body)
    assert caught.value.field == field


@pytest.mark.skipif(shutil.which("melt") is None, reason="melt (the MLT framework) is not installed")
@pytest.mark.parametrize("kind", ["mlt", "kdenlive"])
def test_melt_renders_the_mlt_timeline_to_the_kept_length(kind, media, tmp_path):
    source = media / "six_seconds.mp4"
    if not source.exists():
        recording(source, 6)
    keep = [{"start": 0.5, "end": 1.5}, {"start": 2.02, "end": 3.3}, {"start": 4.0, "end": 5.5}]
    request = parse_timeline_request({
        "input_path": str(source), "output_path": str(tmp_path / "edit.mlt"), "format": kind,
        "keep_segments": keep, "mute_ranges": [{"start": 1.0, "end": 1.2}],
        "speed_ranges": [{"start": 4.5, "end": 5.5, "speed": 2}],
    })  # fmt: skip
    result = export_timeline(request)
    kept = 1.0 + 1.28 + 0.5 + 1.0 / 2  # the last second at twice the speed
    assert result["duration"] == pytest.approx(kept, abs=1 / 25)
    rendered = tmp_path / "rendered.mkv"
    subprocess.run(["melt", "-quiet", str(tmp_path / "edit.mlt"), "-consumer", f"avformat:{rendered}",
                    "vcodec=mpeg4", "acodec=pcm_s16le", "real_time=-1", "terminate_on_pause=1"],
                   check=True, capture_output=True, timeout=120)  # fmt: skip
    assert abs(duration(rendered) - kept) <= 1 / 25
    assert {s["codec_type"] for s in probe(rendered)["streams"]} == {"video", "audio"}
