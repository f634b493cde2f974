"""Laying keep segments out on the output, and caption cues re-timed onto it."""

import json
from fractions import Fraction

import pytest
from conftest import ROOT

from quillora_backend.captions import CaptionWord
from quillora_backend.export.cues import output_cues
from quillora_backend.export.request import GAIN_LIMIT_DB, MUSIC_DEFAULTS, SPEED_RANGE, Span, SpeedSpan
from quillora_backend.export.timeline import build_timeline, speed_at, split_by_speed

RATE = Fraction(30000, 1001)
SR = 48000


def many_cuts(count=100, length=600.0):
    """`count` cuts placed off the frame grid."""
    step = length / (count + 1)
    segments, start = [], 0.0
    for i in range(1, count + 1):
        cut = i * step + 0.0137 * (i % 5)
        segments.append(Span(start, cut))
        start = cut + 0.61
    return segments + [Span(start, length)]


@pytest.mark.parametrize("rate", [RATE, Fraction(25), None])
def test_rounding_never_accumulates_over_many_cuts(rate):
    segments = many_cuts()
    timeline = build_timeline(segments, [], rate=rate, sample_rate=SR)
    asked = sum(s.end - s.start for s in segments)
    if rate is not None:
        assert abs(timeline.frames / rate - asked) <= 0.5 / rate
        # the sound is exactly as long as the picture (to a sample)
        assert abs(timeline.samples - timeline.frames / rate * SR) <= 1
    assert abs(timeline.duration - asked) <= (0.5 / rate if rate else 1 / SR)
    assert sum(p.samples for p in timeline.pieces) == timeline.samples
    for piece in timeline.pieces:  # each cut point within a frame of where it was asked
        assert abs(piece.read_from - piece.span.start) <= (1 / rate if rate else 1 / SR)


def test_speed_zones_split_segments_and_where_they_overlap_the_first_listed_holds():
    # As in playback: the first zone that holds a time decides its speed.
    speeds = [SpeedSpan(4, 5, 0.5), SpeedSpan(2, 6, 2.0), SpeedSpan(5.5, 7, 1.0)]
    assert split_by_speed(Span(0, 8), speeds) == [
        (Span(0, 2), 1.0), (Span(2, 4), 2.0), (Span(4, 5), 0.5), (Span(5, 6), 2.0), (Span(6, 8), 1.0)
    ]  # fmt: skip
    assert split_by_speed(Span(0, 8), speeds[1:]) == [(Span(0, 2), 1.0), (Span(2, 6), 2.0), (Span(6, 8), 1.0)]
    assert split_by_speed(Span(3, 3.5), speeds) == [(Span(3, 3.5), 2.0)]


def test_speed_changes_shorten_the_output_and_read_on_without_gaps():
    timeline = build_timeline([Span(0, 4)], [SpeedSpan(1, 3, 2.0)], rate=Fraction(25), sample_rate=SR)
    assert timeline.frames == 75  # 1 + 2/2 + 1 seconds
    first, middle, last = timeline.pieces
    assert middle.read_from == pytest.approx(first.read_from + first.read_length)
    assert last.read_from == pytest.approx(middle.read_from + middle.read_length)
    assert (first.fade_in, first.fade_out, middle.fade_in, last.fade_out) == (True, False, False, True)


def test_nothing_is_read_twice_when_cuts_are_shorter_than_a_frame():
    # Rounding on running totals can give a segment a frame more than its own length, which
    # would reach into the next segment after a cut shorter than a frame.
    segments = [Span(i * 0.5 + 0.0123 * (i % 3), i * 0.5 + 0.47) for i in range(50)]
    timeline = build_timeline(segments, [], rate=Fraction(25), sample_rate=SR)
    pairs = list(zip(timeline.pieces, timeline.pieces[1:]))
    assert all(b.read_from >= a.read_from + a.read_length - 1e-9 for a, b in pairs)


def test_stretches_shorter_than_a_frame_are_dropped():
    timeline = build_timeline([Span(0, 0.01), Span(1, 2)], [], rate=Fraction(25), sample_rate=SR)
    assert [p.segment for p in timeline.pieces] == [1] and timeline.frames == 25


WORDS = [CaptionWord(w, s, e) for w, s, e in [
    ("one", 0.5, 0.9), ("two", 1.0, 1.4), ("three", 1.5, 1.9),  # kept
    ("cut", 2.0, 2.4),  # deleted
    ("four", 2.6, 3.0), ("five", 3.1, 3.5),  # kept, heard 1.6 s earlier than in the source
    ("lost", 4.2, 4.6),  # not deleted, but in a stretch a cut zone removed
    ("six", 5.0, 5.4),
]]  # fmt: skip


def test_cues_are_retimed_and_never_span_a_cut():
    timeline = build_timeline([Span(0.5, 1.9), Span(2.5, 3.9), Span(5.0, 5.4)], [], rate=None, sample_rate=SR)
    cues = output_cues(WORDS, {3}, timeline, words_per_cue=8)
    assert [c.text for c in cues] == ["one two three", "four five", "six"]
    assert [(round(c.start, 3), round(c.end, 3)) for c in cues] == [(0.0, 1.4), (1.5, 2.4), (2.8, 3.2)]


def test_cues_hold_at_most_the_given_number_of_words():
    timeline = build_timeline([Span(0, 10)], [], rate=None, sample_rate=SR)
    words = [CaptionWord(str(i), i * 0.5, i * 0.5 + 0.4) for i in range(17)]
    assert [len(c.text.split()) for c in output_cues(words, [], timeline)] == [8, 8, 1]


def test_a_word_straddling_a_cut_stays_in_the_segment_holding_most_of_it():
    timeline = build_timeline([Span(0, 1.0), Span(2.0, 3.0)], [], rate=None, sample_rate=SR)
    words = [CaptionWord("a", 0.2, 0.5), CaptionWord("b", 0.9, 2.3), CaptionWord("c", 2.4, 2.6)]
    cues = output_cues(words, [], timeline, words_per_cue=8)
    assert [c.text for c in cues] == ["a", "b c"]
    assert cues[1].start == pytest.approx(1.0) and cues[1].end == pytest.approx(1.6)


def test_sped_up_words_are_shown_for_their_shorter_time():
    timeline = build_timeline([Span(0, 4)], [SpeedSpan(1, 3, 2.0)], rate=None, sample_rate=SR)
    cues = output_cues([CaptionWord("fast", 2.0, 3.0), CaptionWord("after", 3.2, 3.6)], [], timeline, words_per_cue=1)
    assert [(round(c.start, 3), round(c.end, 3)) for c in cues] == [(1.5, 2.0), (2.2, 2.6)]


# The rules the editor must agree on, from the one table both test suites read.
SHARED_RULES = json.loads((ROOT / "testdata" / "edit-rules.json").read_text(encoding="utf-8"))


@pytest.mark.parametrize("case", SHARED_RULES["speedAtTime"], ids=lambda case: case["case"])
def test_the_speed_at_a_time_is_the_editors(case):
    assert speed_at(case["time"], [SpeedSpan(*zone) for zone in case["zones"]]) == case["speed"]


def test_requests_accept_every_zone_and_gain_the_editor_offers_and_music_starts_alike():
    speeds, gains = SHARED_RULES["zoneSpeed"], SHARED_RULES["globalGainDb"]
    assert SPEED_RANGE[0] <= speeds["min"] and speeds["max"] <= SPEED_RANGE[1]
    assert -GAIN_LIMIT_DB <= gains["min"] and gains["max"] <= GAIN_LIMIT_DB
    assert MUSIC_DEFAULTS == SHARED_RULES["musicDefaults"]
