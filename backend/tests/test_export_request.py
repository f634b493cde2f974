"""Reading export request bodies: defaults, and refusals that name the field."""

import pytest

from quillora_backend.errors import FieldError
from quillora_backend.export.request import Span, parse_export_request

BASE = {
    "input_path": "/media/talk.mp4",
    "output_path": "/media/talk_edited.mp4",
    "keep_segments": [{"start": 1, "end": 2}],
}


def body(**changes):
    merged = {**BASE, **changes}
    return {k: v for k, v in merged.items() if v is not ...}


def test_single_clip_request_takes_no_effect_defaults():
    request = parse_export_request(body(mode="fast", format="mp4"))
    assert request.keep_segments == (Span(1, 2),)
    assert (request.mode, request.format, request.resolution, request.captions) == ("fast", "mp4", None, "none")
    assert not request.has_effects


def test_full_panel_request_is_read():
    request = parse_export_request(body(
        mute_ranges=[{"start": 1, "end": 1.5}], gain_ranges=[{"start": 2, "end": 3, "gain_db": 6}],
        speed_ranges=[{"start": 3, "end": 4, "speed": 2}], global_gain_db=-3, mode="reencode", resolution="4k",
        format="webm", enhanceAudio=True, normalize_loudness=True, normalize_target_lufs=-16, captions="sidecar",
        words=[{"word": "hi", "start": 1, "end": 1.2, "confidence": 0.9}], deleted_indices=[0],
        zoom={"enabled": True, "zoomFactor": 1.5, "panX": -1, "panY": 0.5},
        additional_clips=["/media/outro.mp4"],
        background_music={"path": "/media/song.mp3", "volumeDb": -10, "duckingEnabled": True, "duckingDb": 6,
                          "duckingAttackMs": 10, "duckingReleaseMs": 200},
        remove_background=True, background_replacement="color", background_replacement_value="#00FF00",
    ))  # fmt: skip
    assert request.gain_ranges[0].gain_db == 6 and request.speed_ranges[0].speed == 2
    assert request.zoom.factor == 1.5 and request.background_music.ducking_db == 6
    assert request.words[0].word == "hi" and request.deleted_indices == {0}
    assert request.sidecar_path() == "/media/talk_edited.srt"
    assert request.has_effects


@pytest.mark.parametrize(
    "changes, field",
    [
        ({"keep_segments": ...}, "keep_segments"),
        ({"keep_segments": []}, "keep_segments"),
        ({"keep_segments": "0-3"}, "keep_segments"),
        ({"keep_segments": [{"start": -1, "end": 2}]}, "keep_segments[0].start"),
        ({"keep_segments": [{"start": 3, "end": 2}]}, "keep_segments[0]"),
        ({"keep_segments": [{"start": 0, "end": "1"}]}, "keep_segments[0].end"),
        ({"mode": "turbo"}, "mode"),
        ({"format": "avi"}, "format"),
        ({"resolution": "8k"}, "resolution"),
        ({"resolution": 1080}, "resolution"),
        ({"captions": "yes"}, "captions"),
        ({"captions": "sidecar", "captions_format": "ass"}, "captions_format"),
        ({"input_path": "talk.mp4"}, "input_path"),
        ({"output_path": "out/talk.mp4"}, "output_path"),
        ({"output_path": "/media/talk.mp4"}, "output_path"),
        ({"output_path": "/media/./talk.mp4"}, "output_path"),
        ({"output_path": "/media/outro.mp4", "additional_clips": ["/media/outro.mp4"]}, "output_path"),
        ({"output_path": "/media/talk.wav", "captions": "sidecar", "input_path": "/media/talk.srt"}, "output_path"),
        ({"output_path": "/media/talk.srt", "captions": "sidecar"}, "output_path"),
        ({"speed_ranges": [{"start": 1, "end": 2, "speed": 0}]}, "speed_ranges[0].speed"),
        ({"gain_ranges": [{"start": 1, "end": 2}]}, "gain_ranges[0].gain_db"),
        ({"mute_ranges": [{"start": 2, "end": 1}]}, "mute_ranges[0]"),
        ({"normalize_target_lufs": 3}, "normalize_target_lufs"),
        ({"enhanceAudio": "yes"}, "enhanceAudio"),
        ({"zoom": {"enabled": True, "zoomFactor": 0.5}}, "zoom.zoomFactor"),
        ({"background_music": {"path": "song.mp3"}}, "background_music.path"),
        ({"remove_background": True, "background_replacement": "fire"}, "background_replacement"),
        ({"remove_background": True, "background_replacement": "color", "background_replacement_value": "green"},
         "background_replacement_value"),
        ({"captions": "burn-in", "words": [{"word": 3, "start": 0, "end": 1}]}, "words[0].word"),
    ],
)
def test_invalid_requests_name_the_field(changes, field):
    with pytest.raises(FieldError) as caught:
        parse_export_request(body(**changes))
    assert caught.value.field == field
    assert str(caught.value).startswith(f"{field}: ")


def test_zero_length_stretches_are_dropped_not_refused():
    request = parse_export_request(body(
        keep_segments=[{"start": 1, "end": 1}, {"start": 1, "end": 2}], mute_ranges=[{"start": 3, "end": 3}],
        speed_ranges=[{"start": 1, "end": 2, "speed": 1}],
        zoom={"enabled": True, "zoomFactor": 1, "panX": 0, "panY": 0},
    ))  # fmt: skip
    assert request.keep_segments == (Span(1, 2),)
    assert not request.has_effects


def test_words_are_read_only_with_captions():
    words = [{"word": "a", "start": 0, "end": 1}]
    assert parse_export_request(body(captions="none", words=words)).words == ()
    assert len(parse_export_request(body(captions="burn-in", words=words, deleted_indices=[])).words) == 1


@pytest.mark.parametrize(
    "given, merged",
    [
        ([(1, 2), (3, 4)], [(1, 2), (3, 4)]),
        ([(1, 2.5), (2, 4)], [(1, 4)]),  # overlapping word times
        ([(1, 2), (2, 3), (3, 4)], [(1, 4)]),  # touching
        ([(1, 5), (2, 3)], [(1, 5)]),  # one inside another
        ([(6, 7), (1, 2), (1.5, 3)], [(1, 3), (6, 7)]),  # out of order: the source plays in its own order
    ],
)
def test_overlapping_or_touching_keep_segments_are_merged(given, merged):
    request = parse_export_request(body(keep_segments=[{"start": s, "end": e} for s, e in given]))
    assert request.keep_segments == tuple(Span(s, e) for s, e in merged)


def test_a_normal_speed_zone_is_kept_for_overlaps_but_is_no_effect():
    request = parse_export_request(body(speed_ranges=[{"start": 1, "end": 3, "speed": 1}, {"start": 2, "end": 4, "speed": 2}]))
    assert [z.speed for z in request.speed_ranges] == [1, 2] and request.has_effects
    assert not parse_export_request(body(speed_ranges=[{"start": 1, "end": 3, "speed": 1}])).has_effects


@pytest.mark.parametrize(
    "changes, fmt, resolution",
    [
        ({"output_path": "/media/cut.wav"}, "wav", None),  # no format: the output's extension
        ({"output_path": "/media/cut.mkv"}, "mkv", None),
        ({"output_path": "/media/cut.avi"}, "mp4", None),  # an extension of no format: mp4
        ({"format": "MOV", "resolution": "720p"}, "mov", "720p"),
        ({"format": ".webm", "resolution": "2160p"}, "webm", "4k"),
        ({"format": "matroska", "resolution": "original"}, "mkv", None),
        ({"output_path": "/media/episode.mp3"}, "mp3", None),
        ({"format": "M4A"}, "m4a", None),
    ],
)
def test_format_and_resolution_names(changes, fmt, resolution):
    request = parse_export_request(body(**changes))
    assert (request.format, request.resolution) == (fmt, resolution)
