"""Speaker labels: assignment is pure; without pyannote the command fails clearly."""

import json

import pytest
from quillora_backend.diarization import SpeakerTurn, label_transcription, speaker_for

TRANSCRIPT = {
    "words": [
        {"word": "hi", "start": 0.0, "end": 0.5, "confidence": 0.9},
        {"word": "there", "start": 0.6, "end": 1.4, "confidence": 0.9},
        {"word": "hello", "start": 2.0, "end": 2.6, "confidence": 0.8},
    ],
    "segments": [
        {"id": 0, "start": 0.0, "end": 1.4, "text": "hi there",
         "words": [{"word": "hi", "start": 0.0, "end": 0.5, "confidence": 0.9},
                   {"word": "there", "start": 0.6, "end": 1.4, "confidence": 0.9}]},
        {"id": 1, "start": 2.0, "end": 2.6, "text": "hello",
         "words": [{"word": "hello", "start": 2.0, "end": 2.6, "confidence": 0.8}]},
    ],
    "language": "en",
}  # fmt: skip
TURNS = [SpeakerTurn(0.0, 0.55, "SPEAKER_00"), SpeakerTurn(0.55, 1.5, "SPEAKER_01"), SpeakerTurn(1.9, 3, "SPEAKER_00")]


@pytest.mark.parametrize(
    "start, end, speaker",
    [(0, 0.5, "SPEAKER_00"), (0.5, 1.0, "SPEAKER_01"), (1.55, 1.6, "SPEAKER_01"), (1.8, 1.85, "SPEAKER_00")],
)
def test_speaker_is_the_longest_overlap_or_the_nearest_turn(start, end, speaker):
    assert speaker_for(start, end, TURNS) == speaker


def test_words_and_segments_get_speakers():
    labelled = label_transcription(TRANSCRIPT, TURNS)
    assert [w["speaker"] for w in labelled["words"]] == ["SPEAKER_00", "SPEAKER_01", "SPEAKER_00"]
    assert [s.get("speaker") for s in labelled["segments"]] == ["SPEAKER_01", "SPEAKER_00"]
    assert list(labelled["segments"][0]) == ["id", "start", "end", "text", "words", "speaker"]
    assert labelled["language"] == "en"


def test_no_turns_leave_speaker_out():
    labelled = label_transcription(TRANSCRIPT, [])
    assert "speaker" not in labelled["words"][0] and "speaker" not in labelled["segments"][0]


def test_without_pyannote_the_command_says_so(script, tone):
    error = script("diarization.py", "diarize_and_label", json.dumps(TRANSCRIPT), str(tone), "null", "true").error()
    assert "pyannote.audio" in error and "not installed" in error


@pytest.mark.parametrize(
    "transcript, message",
    [
        ({**TRANSCRIPT, "language": None}, "language"),
        ({**TRANSCRIPT, "words": [{"word": "x", "start": 0, "end": 1}]}, "confidence"),
        ({**TRANSCRIPT, "segments": [{**TRANSCRIPT["segments"][0], "id": -1}]}, "id"),
    ],
)
def test_an_incomplete_transcript_is_refused(script, tone, transcript, message):
    stdin = json.dumps({"hf_token": ""})
    error = script("diarization.py", "diarize_and_label", json.dumps(transcript), str(tone), "2", "false", stdin=stdin).error()
    assert message in error


def test_a_missing_audio_file_is_named(script, tmp_path):
    missing = str(tmp_path / "gone.wav")
    assert missing in script("diarization.py", "diarize_and_label", json.dumps(TRANSCRIPT), missing, "0", "true").error()
