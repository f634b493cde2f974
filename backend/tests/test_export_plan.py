"""Export plans built as text, without running ffmpeg."""

from pathlib import Path

import pytest
from quillora_backend.errors import ProcessingError
from quillora_backend.export_plan import (
    choose_format,
    concat_list,
    reencode_filter_graph,
    scale_filter,
)
from quillora_backend.keep_segments import KeepSegment, clip_to_duration, parse_keep_segments


@pytest.mark.parametrize(
    "value, message",
    [
        ([], "nothing to export"),
        ({"start": 0, "end": 1}, "must be a list"),
        ([{"start": 0}], "needs a number for end"),
        ([{"start": "0", "end": 1}], "needs a number for start"),
        ([{"start": 2, "end": 1}], "invalid span"),
        ([{"start": -1, "end": 1}], "invalid span"),
        ([{"start": 0, "end": 2}, {"start": 1, "end": 3}], "before the previous one ends"),
    ],
)
def test_bad_keep_segments_are_refused(value, message):
    with pytest.raises(ProcessingError, match=message):
        parse_keep_segments(value)


def test_keep_segments_past_the_end_are_clipped_or_dropped():
    segments = parse_keep_segments([{"start": 0, "end": 1}, {"start": 3, "end": 9}, {"start": 11, "end": 12}])
    assert clip_to_duration(segments, 10) == [KeepSegment(0, 1), KeepSegment(3, 9)]
    assert clip_to_duration(segments, 5)[-1] == KeepSegment(3, 5)
    with pytest.raises(ProcessingError, match="after the end"):
        clip_to_duration([KeepSegment(20, 21)], 10)


@pytest.mark.parametrize(
    "hint, output, expected",
    [("mp4", "a.mov", "mp4"), ("MOV", "a.mp4", "mov"), ("webm", "a", "webm"), ("", "a.wav", "wav"),
     ("", "a.MKV", "mkv"), (".mp4", "a", "mp4")],
)  # fmt: skip
def test_the_format_hint_decides_the_container(hint, output, expected):
    assert choose_format(hint, Path(output)).name == expected


def test_unknown_formats_are_named():
    with pytest.raises(ProcessingError, match='"avi"'):
        choose_format("avi", Path("a.avi"))


@pytest.mark.parametrize(
    "resolution, width, height, expected",
    [
        ("720p", 1920, 1080, "scale=-2:720"),
        ("1080p", 640, 480, "scale=-2:1080"),
        ("4k", 1920, 1080, "scale=-2:2160"),
        ("1080p", 1080, 1920, "scale=1080:-2"),  # portrait keeps its orientation
        ("original", 641, 481, "scale=trunc(iw/2)*2:trunc(ih/2)*2"),
    ],
)
def test_scaling_keeps_the_aspect_ratio(resolution, width, height, expected):
    assert scale_filter(resolution, width, height) == expected


def test_unknown_resolution_is_refused():
    with pytest.raises(ProcessingError, match="8k"):
        scale_filter("8k", 100, 100)


def test_filter_graph_cuts_each_segment_and_joins_them_in_order():
    graph = reencode_filter_graph(
        [KeepSegment(0.5, 1.5), KeepSegment(2, 3.25)],
        video_input="0:0",
        audio_input="0:a:0",
        scale="scale=-2:720",
        subtitle_file="captions.srt",
    )
    assert "[0:0]subtitles=filename=captions.srt,split=2[vs0][vs1]" in graph
    assert "[vs1]trim=start=2.000000:end=3.250000,setpts=PTS-STARTPTS[v1]" in graph
    assert "[as0]atrim=start=0.500000:end=1.500000,asetpts=PTS-STARTPTS[a0]" in graph
    assert "[v0][a0][v1][a1]concat=n=2:v=1:a=1[vcat][aout]" in graph
    assert "[vcat]scale=-2:720,setsar=1,format=yuv420p[vout]" in graph
    # subtitles are burnt in before the cut: they are timed on the source
    assert graph.index("subtitles") < graph.index("trim")


def test_audio_only_graph_has_no_video_chain():
    graph = reencode_filter_graph([KeepSegment(0, 1)], video_input=None, audio_input="0:a:0", scale=None)
    assert "trim=" not in graph.replace("atrim=", "")
    assert "concat=n=1:v=0:a=1[aout]" in graph


def test_concat_list_quotes_awkward_paths():
    text = concat_list(Path("/m/it's here.mp4"), [KeepSegment(1, 2)])
    assert "file 'file:/m/it'\\''s here.mp4'" in text
    assert "inpoint 1.000000\noutpoint 2.000000" in text
    with pytest.raises(ProcessingError, match="line break"):
        concat_list(Path("/m/a\nb.mp4"), [KeepSegment(1, 2)])
