"""Speech recognition: the pure pieces, the pocketsphinx fallback on synthetic speech, and
the faster-whisper path through a stand-in module."""

import json
import os
import textwrap
import wave

import pytest
from conftest import SENTENCE_ONE, SENTENCE_TWO, duration, run_script
from quillora_backend.errors import ProcessingError
from quillora_backend.speech import sphinx_engine
from quillora_backend.speech.audio import Pause, parse_silencedetect
from quillora_backend.speech.chunks import EDGE_SECONDS, plan_chunks, speech_stretches
from quillora_backend.speech.engine import transcribe_file
from quillora_backend.speech.records import build_result, make_word, split_at_pauses
from quillora_backend.speech.wer import word_error_rate

# Clear synthetic speech measured about 0.1 with the pocketsphinx fallback; a regression in
# timing or token handling shows up far above this.
MAX_WORD_ERROR_RATE = 0.3


@pytest.mark.parametrize(
    "token, word",
    [("hello", "hello"), ("read(2)", "read"), ("<s>", None), ("</s>", None), ("<sil>", None),
     ("[NOISE]", None), ("[SPEECH]", None), ("++UH++", None), ("o'clock", "o'clock")],
)  # fmt: skip
def test_decoder_tokens(token, word):
    assert sphinx_engine.clean_token(token) == word


def test_words_are_grouped_into_segments_at_pauses():
    words = [make_word("a", 0, 0.3, 1), make_word("b", 0.4, 0.8, 1), make_word("c", 1.5, 1.9, 1)]
    result = build_result(split_at_pauses(words), "en")
    assert [(s["id"], s["text"], s["start"], s["end"]) for s in result["segments"]] == [
        (0, "a b", 0, 0.8),
        (1, "c", 1.5, 1.9),
    ]
    assert result["words"] == words and result["language"] == "en"


def test_make_word_clamps_confidence_and_times():
    assert make_word("x", -0.1, 0.25, 1.7) == {"word": "x", "start": 0.0, "end": 0.25, "confidence": 1.0}
    assert make_word("x", 2.0, 1.0, -3)["end"] == 2.0


def test_parse_silencedetect():
    log = textwrap.dedent("""\
        [silencedetect @ 0x1] silence_start: -0.002
        [silencedetect @ 0x1] silence_end: 0.51 | silence_duration: 0.51
        size=N/A time=00:00:02.00
        [silencedetect @ 0x1] silence_start: 3.2
        [silencedetect @ 0x1] silence_end: 4.1 | silence_duration: 0.9
        [silencedetect @ 0x1] silence_start: 7.5
    """)
    assert parse_silencedetect(log, 8.0) == [Pause(0.0, 0.51), Pause(3.2, 4.1), Pause(7.5, 8.0)]


def test_chunks_start_and_end_inside_pauses():
    pauses = [Pause(0, 1), Pause(5, 6), Pause(20, 21)]
    assert speech_stretches(25, pauses) == [
        (1 - EDGE_SECONDS, 5 + EDGE_SECONDS), (6 - EDGE_SECONDS, 20 + EDGE_SECONDS), (21 - EDGE_SECONDS, 25)
    ]  # fmt: skip
    # joined up to 8 s; a long stretch without pauses is cut into equal parts of at most 30 s
    assert plan_chunks(7.5, [Pause(3, 3.5), Pause(6, 6.5)]) == [(0, 7.5)]
    assert plan_chunks(10, [Pause(3, 3.5), Pause(6, 6.5)]) == [(0, 6.2), (6.3, 10)]
    assert plan_chunks(70, []) == [(0, 70 / 3), (70 / 3, 140 / 3), (140 / 3, 70)]
    assert plan_chunks(5, [Pause(0, 5)]) == []


def test_word_error_rate():
    assert word_error_rate("the cat sat", "the cat sat") == 0
    assert word_error_rate("the cat sat", "the bat sat down") == pytest.approx(2 / 3)


@pytest.fixture(scope="session")
def transcript(speech):
    return run_script("transcribe.py", str(speech), "base").json()


def test_transcript_record_shape(transcript):
    assert list(transcript) == ["words", "segments", "language"]
    assert transcript["language"] == "en"
    for word in transcript["words"]:
        assert list(word) == ["word", "start", "end", "confidence"]
        assert 0 <= word["confidence"] <= 1 and word["start"] <= word["end"]
        assert "(" not in word["word"] and not word["word"].startswith("<")
    for number, segment in enumerate(transcript["segments"]):
        assert list(segment) == ["id", "start", "end", "text", "words"]
        assert segment["id"] == number
        assert segment["text"] == " ".join(w["word"] for w in segment["words"])
    assert [w for s in transcript["segments"] for w in s["words"]] == transcript["words"]


def test_fallback_recognises_clear_speech(transcript):
    heard = " ".join(w["word"] for w in transcript["words"])
    assert word_error_rate(f"{SENTENCE_ONE} {SENTENCE_TWO}", heard) <= MAX_WORD_ERROR_RATE


def test_words_are_timed_on_the_file_and_split_at_the_pause(transcript, media, speech):
    first_sentence = duration(media / "one.wav")  # then one second of silence
    starts = [w["start"] for w in transcript["words"]]
    assert starts == sorted(starts)
    assert transcript["words"][-1]["end"] <= duration(speech) + 0.05
    segments = transcript["segments"]
    assert len(segments) >= 2
    boundary = next(i for i, s in enumerate(segments) if s["start"] > first_sentence)
    assert segments[boundary - 1]["end"] <= first_sentence + 0.3
    assert segments[boundary]["start"] >= first_sentence + 0.7
    assert segments[boundary]["words"][0]["word"] == "please"


def test_a_stretch_is_timed_on_the_whole_file(media, speech):
    second_sentence = duration(media / "one.wav") + 1.0
    result = transcribe_file(speech, "base", None, start=second_sentence - 0.5, end=duration(speech))
    assert result["words"][0]["word"] == "please"
    assert result["words"][0]["start"] >= second_sentence - 0.3


@pytest.mark.parametrize(
    "args, message",
    [
        (["/no/such/file.wav", "base"], "not found: /no/such/file.wav"),
        ([None, "base", "de"], 'Language "de"'),
    ],
)
def test_transcription_failures(script, speech, args, message):
    args = [str(speech) if a is None else a for a in args]
    assert message in script("transcribe.py", *args).error()


def test_a_file_without_sound_is_refused(script, tmp_path):
    from conftest import ffmpeg

    silent_video = tmp_path / "picture.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x64:rate=5:duration=1", "-c:v", "libx264", str(silent_video))
    assert "no audio stream" in script("transcribe.py", str(silent_video), "base").error()


def test_a_missing_model_is_named(monkeypatch, tmp_path, speech):
    monkeypatch.setattr(sphinx_engine, "MODEL_DIR", tmp_path)
    with pytest.raises(ProcessingError, match=str(tmp_path)):
        sphinx_engine.SphinxEngine(tmp_path)


FAKE_WHISPER = '''
import json, os, wave
from types import SimpleNamespace as NS

class WhisperModel:
    def __init__(self, name, device="cpu", compute_type="int8"):
        if name not in ("base", "large-v3"):
            raise ValueError(f"Invalid model size '{name}'")
        self.name = name

    def transcribe(self, audio, language=None, word_timestamps=False):
        with wave.open(audio) as wav:
            rate, seconds = wav.getframerate(), wav.getnframes() / wav.getframerate()
        with open(os.environ["FAKE_WHISPER_LOG"], "w") as log:
            json.dump({"model": self.name, "language": language, "word_timestamps": word_timestamps,
                       "rate": rate, "seconds": seconds}, log)
        words = [NS(word=" Hello", start=0.0, end=0.4, probability=0.9),
                 NS(word=" world.", start=0.5, end=0.9, probability=0.8)]
        again = [NS(word=" Again", start=2.0, end=2.5, probability=0.7)]
        return iter([NS(words=words), NS(words=again)]), NS(language=language or "fr")
'''


@pytest.fixture
def fake_whisper(tmp_path):
    package = tmp_path / "site" / "faster_whisper"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text(FAKE_WHISPER)
    log = tmp_path / "whisper.json"
    env = {**os.environ, "PYTHONPATH": str(tmp_path / "site"), "FAKE_WHISPER_LOG": str(log)}
    return env, log


def test_faster_whisper_is_used_when_importable(script, speech, fake_whisper):
    env, log = fake_whisper
    result = script("transcribe.py", str(speech), "large-v3", "it", env=env).json()
    call = json.loads(log.read_text())
    assert call["model"] == "large-v3" and call["language"] == "it" and call["word_timestamps"]
    assert call["rate"] == 16000 and call["seconds"] == pytest.approx(duration(speech), abs=0.01)
    assert result["language"] == "it"
    assert [s["text"] for s in result["segments"]] == ["Hello world.", "Again"]
    assert result["words"][1] == {"word": "world.", "start": 0.5, "end": 0.9, "confidence": 0.8}


def test_faster_whisper_detects_the_language_when_none_is_given(script, speech, fake_whisper):
    env, log = fake_whisper
    assert script("transcribe.py", str(speech), "base", "", env=env).json()["language"] == "fr"
    assert json.loads(log.read_text())["language"] is None


def test_an_unknown_whisper_model_is_named(script, speech, fake_whisper):
    env, _ = fake_whisper
    assert 'Speech model "huge-v9"' in script("transcribe.py", str(speech), "huge-v9", env=env).error()


def test_decoded_audio_is_16khz_mono(tmp_path, speech):
    from quillora_backend.speech.audio import decode_for_recognition

    decoded = decode_for_recognition(speech, tmp_path)
    with wave.open(str(decoded.wav_path)) as wav:
        assert (wav.getframerate(), wav.getnchannels(), wav.getsampwidth()) == (16000, 1, 2)
    assert len(decoded.read(1.0, 1.5)) == 8000 * 2
