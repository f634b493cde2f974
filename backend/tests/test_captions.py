"""Caption text from words, and saving it."""

import json
import os

import pytest
from quillora_backend.captions import ass_colour, clock

WORDS = [
    {"word": "Hello", "start": 0.5, "end": 1.0, "confidence": 0.9},
    {"word": "big", "start": 1.2, "end": 1.6, "confidence": 0.8},
    {"word": "wide", "start": 2.0, "end": 2.4, "confidence": 0.7, "speaker": "SPEAKER_00"},
    {"word": "world", "start": 3661.001, "end": 3662.5, "confidence": 0.9},
]


def generate(script, kind, words=WORDS, deleted="null", per_line="8", *style):
    return script("caption_generator.py", f"generate_{kind}", json.dumps(words), deleted, per_line, *style).json()["content"]


@pytest.mark.parametrize(
    "seconds, separator, text",
    [(0, ",", "00:00:00,000"), (1.001, ",", "00:00:01,001"), (3661.5, ".", "01:01:01.500"),
     (59.9999, ",", "00:00:59,999"), (-1, ",", "00:00:00,000")],
)  # fmt: skip
def test_clock(seconds, separator, text):
    assert clock(seconds, separator) == text


def test_srt_groups_kept_words_into_numbered_cues(script):
    content = generate(script, "srt", WORDS, "[1]", "2")
    assert content == (
        "1\n00:00:00,500 --> 00:00:02,400\nHello wide\n\n"
        "2\n01:01:01,001 --> 01:01:02,500\nworld\n"
    )


def test_vtt_has_its_header_dot_times_and_escapes_markup(script):
    words = [{"word": "a<b>&c", "start": 0, "end": 1.25, "confidence": 1}]
    assert generate(script, "vtt", words) == "WEBVTT\n\n00:00:00.000 --> 00:00:01.250\na&lt;b&gt;&amp;c\n"


def test_ass_honours_the_style(script):
    style = json.dumps({"font_name": "DejaVu Sans", "font_size": 64, "font_color": "#FF8000", "bold": True})
    content = generate(script, "ass", WORDS, "[0,1,2]", "8", style)
    assert "Style: Default,DejaVu Sans,64,&H000080FF," in content
    assert ",-1,0,0,0,100,100," in content  # bold
    assert content.endswith("Dialogue: 0,1:01:01.00,1:01:02.50,Default,,0,0,0,,world\n")


def test_ass_defaults_and_partial_style(script):
    content = generate(script, "ass", WORDS, "null", "8", json.dumps({"bold": True}))
    assert "Style: Default,Arial,48,&H00FFFFFF," in content and ",-1,0,0,0," in content
    assert "Style: Default,Arial,48,&H00FFFFFF,&H000000FF,&H00000000,&H80000000,0," in generate(script, "ass")


def test_ass_text_cannot_restyle_the_line(script):
    words = [{"word": "{\\b1}x", "start": 0, "end": 1, "confidence": 1}]
    dialogue = generate(script, "ass", words).splitlines()[-1]
    assert "{" not in dialogue and "\\" not in dialogue and "x" in dialogue


@pytest.mark.parametrize("colour, ass", [("#FFFFFF", "&H00FFFFFF"), ("#112233", "&H00332211"), ("#11223380", "&H7F332211")])
def test_ass_colour(colour, ass):
    assert ass_colour(colour) == ass


def test_all_words_deleted_or_none_given_gives_no_cues(script):
    assert generate(script, "srt", WORDS, "[0,1,2,3]") == ""
    assert generate(script, "vtt", []) == "WEBVTT\n\n"


def test_line_breaks_inside_words_do_not_end_a_cue(script):
    words = [{"word": "two\n\nlines", "start": 0, "end": 1, "confidence": 1}]
    assert generate(script, "srt", words) == "1\n00:00:00,000 --> 00:00:01,000\ntwo lines\n"


@pytest.mark.parametrize(
    "args, message",
    [
        (["[]", "null", "0"], "at least 1"),
        (["[]", "null", "eight"], "whole number"),
        (['[{"word": "a", "start": 0}]', "null", "8"], "end"),
        (["[]", '["x"]', "8"], "whole numbers"),
        (["[]", "null", "8", '{"font_color": "red"}'], "font_color"),
        (["[]", "null", "8", '{"font_name": "A,B"}'], "font_name"),
    ],
)
def test_bad_input_is_refused(script, args, message):
    kind = "generate_ass" if len(args) == 4 else "generate_srt"
    assert message in script("caption_generator.py", kind, *args).error()


def test_save_captions_writes_the_text_and_reports_the_path(script, tmp_path):
    target = tmp_path / "subs.srt"
    target.write_text("old")
    text = "1\n00:00:00,000 --> 00:00:01,000\nHéllo\n"
    assert script("caption_generator.py", "save_captions", text, str(target)).json() == {"output_path": str(target)}
    assert target.read_text(encoding="utf-8") == text
    assert oct(target.stat().st_mode & 0o777) == oct(0o666 & ~_umask())
    assert [p.name for p in tmp_path.iterdir()] == ["subs.srt"]


def test_save_captions_into_a_missing_folder_fails(script, tmp_path):
    assert "does not exist" in script("caption_generator.py", "save_captions", "x", str(tmp_path / "no" / "a.srt")).error()


def _umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask
