"""Speech recognition: the pure pieces, faster-whisper on real and synthetic speech with the
smallest model the hub serves here, and the built-in pocketsphinx recogniser."""

import json
import os
import signal
import subprocess
import sys
import textwrap
import time
import wave

import pytest
from conftest import ROOT, SENTENCE_ONE, SENTENCE_TWO, duration, ffmpeg, flite, run_script
from quillora_backend.errors import InvalidInput, ProcessingError
from quillora_backend.speech import engine, sphinx_engine, whisper_engine
from quillora_backend.speech.audio import Pause, decode_for_recognition, parse_silencedetect
from quillora_backend.speech.chunks import EDGE_SECONDS, plan_chunks, speech_stretches
from quillora_backend.speech.engine import transcribe_file
from quillora_backend.speech.progress import PREFIX, StderrProgress
from quillora_backend.speech.records import build_result, make_word, split_at_pauses
from quillora_backend.speech.wer import word_error_rate
from quillora_backend.speech.whisper_models import download_with_progress, locate_model, repo_id
from testing.fixtures import JFK_WORDS, real_speech
from testing.stand_in_hub import add_model
from testing.whisper_models import ModelNotServed, converted_whisper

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


JFK = real_speech()
needs_jfk = pytest.mark.skipif(JFK is None, reason="the shared real recording jfk.flac is not here")
JFK_LAST_WORD_END = 10.5


def progress_events(stderr: str) -> list[dict]:
    return [json.loads(line[len(PREFIX) :]) for line in stderr.splitlines() if line.startswith(PREFIX)]


def test_repeated_decoder_loops_are_cut_back_and_sound_captions_dropped():
    loop = [make_word(t, i, i + 0.5, 1) for i, t in enumerate(["Thank", "you.", "Thank", "you."] * 6)]
    assert [w["word"] for w in whisper_engine.drop_loops(loop)] == ["Thank", "you."]
    # a few repeats are speech: false starts and "no, no, no" stay
    said = [make_word(t, i, i + 0.5, 1) for i, t in enumerate(["I", "I", "think", "no,", "no,", "no."])]
    assert whisper_engine.drop_loops(said) == said
    from types import SimpleNamespace as NS

    heard = [NS(word=" ♪", start=0, end=1, probability=1), NS(word=" [Music]", start=1, end=2, probability=1),
             NS(word=" (laughs)", start=2, end=3, probability=1), NS(word=" (well)", start=3, end=3.2, probability=1),
             NS(word=" okay.", start=3.5, end=4, probability=1)]  # fmt: skip
    assert [w["word"] for w in whisper_engine.words_of(heard, 10)] == ["okay."]


def test_sanitised_words_run_forward_inside_the_media_and_start_before_they_end():
    groups = [[make_word("a", 1.0, 1.0, 1), make_word("b", 0.8, 1.2, 1)], [make_word("c", 9.9, 10.4, 1)]]
    cleaned = [w for g in whisper_engine.sanitise(groups, 0.5, 10.0) for w in g]
    assert [(w["start"], w["end"]) for w in cleaned] == [(1.0, 1.01), (1.0, 1.2), (9.9, 10.0)]


def test_progress_lines_are_throttled_per_stage_but_stage_ends_always_pass():
    class Stream(list):
        def write(self, text):
            self.append(text)

        def flush(self):
            pass

    now = [0.0]
    stream = Stream()
    report = StderrProgress(stream, clock=lambda: now[0])
    for done in (1, 2, 3):
        report({"stage": "transcribe", "done": done, "total": 3})
    report({"stage": "download", "done": 5, "total": 10})
    now[0] = 1.0
    report({"stage": "transcribe", "done": 2.5, "total": 3})
    assert [json.loads(line[len(PREFIX) :])["done"] for line in stream] == [1, 3, 5, 2.5]


@pytest.mark.parametrize(
    "name, repo",
    [("base", "Systran/faster-whisper-base"), ("large-v3", "Systran/faster-whisper-large-v3"),
     (" tiny ", "Systran/faster-whisper-tiny"), ("someone/whisper-ct2", "someone/whisper-ct2")],
)  # fmt: skip
def test_model_names_map_to_hub_repositories(name, repo):
    assert repo_id(name) == repo


def test_an_empty_model_name_is_refused():
    with pytest.raises(InvalidInput, match="No speech model"):
        repo_id("  ")


# faster-whisper with a real model ----------------------------------------------------------


@pytest.fixture(scope="session")
def tiny_model():
    """openai/whisper-tiny in CTranslate2 form (the hub here serves no Systran conversions)."""
    try:
        return converted_whisper("tiny")
    except ModelNotServed as exc:
        pytest.skip(f"no Whisper model for tests: {exc}")


@pytest.fixture
def hub(tmp_path, tiny_model, monkeypatch):
    """A private Hugging Face cache holding "tiny" where faster-whisper's own download would put
    it, and a hub address nothing answers: whatever loads, loads without the network."""
    if os.environ.get("HF_HUB_CACHE"):
        pytest.skip("HF_HUB_CACHE is set: the test cannot use a private cache")
    add_model(tmp_path / "hf" / "hub", "tiny", tiny_model)
    return {**os.environ, "HF_HOME": str(tmp_path / "hf"), "HF_ENDPOINT": "http://127.0.0.1:9"}


@pytest.fixture(scope="session")
def jfk_run(tiny_model):
    if JFK is None:
        pytest.skip("the shared real recording jfk.flac is not here")
    return run_script("transcribe.py", str(JFK), str(tiny_model))


@needs_jfk
def test_real_speech_is_transcribed_with_words_in_order_inside_the_media(jfk_run):
    result = jfk_run.json()
    words = result["words"]
    heard = " ".join(w["word"] for w in words)
    assert word_error_rate(JFK_WORDS, heard) <= 0.1, heard
    assert result["language"] == "en"
    assert [w for s in result["segments"] for w in s["words"]] == words
    for before, word in zip([None, *words], words):
        assert 0 <= word["start"] < word["end"] <= duration(JFK)
        assert before is None or before["start"] <= word["start"]
        assert word["word"] == word["word"].strip() and any(c.isalnum() for c in word["word"])
    # punctuation stays on its word, as the transcript shows it
    assert any(w["word"].endswith(",") for w in words) and words[-1]["word"] == "country."
    assert words[-1]["end"] == pytest.approx(JFK_LAST_WORD_END, abs=0.4)


@needs_jfk
def test_progress_reaches_the_end_of_the_audio(jfk_run, tiny_model):
    events = progress_events(jfk_run.stderr)
    assert events[0] == {"stage": "engine", "engine": "faster-whisper", "model": str(tiny_model), "note": ""}
    done = [e["done"] for e in events if e["stage"] == "transcribe"]
    assert done == sorted(done) and done[0] == 0
    assert done[-1] == events[-1]["total"] == pytest.approx(duration(JFK), abs=0.01)


def test_hesitations_are_kept_as_words_with_their_own_times(tmp_path, tiny_model):
    clip = flite("So, um, I think, uh, we should, um, go to the store.", tmp_path / "fillers.wav")
    words = transcribe_file(clip, str(tiny_model))["words"]
    hesitations = [w for w in words if w["word"].strip(",.").lower() in ("um", "uh", "er", "hmm")]
    assert hesitations, [w["word"] for w in words]
    assert all(w["end"] > w["start"] for w in hesitations)


def test_music_and_silence_give_no_words(tmp_path, tiny_model):
    jingle = tmp_path / "jingle.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=523:duration=4", "-f", "lavfi", "-i", "sine=frequency=659:duration=4",
           "-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono:d=6",
           "-filter_complex", "[0:a][1:a]amix=inputs=2,tremolo=f=4[m];[m][2:a]concat=n=2:v=0:a=1", str(jingle))  # fmt: skip
    assert transcribe_file(jingle, str(tiny_model))["words"] == []


@needs_jfk
def test_a_stretch_is_timed_on_the_whole_file(tiny_model):
    result = transcribe_file(JFK, str(tiny_model), "en", start=3.0, end=8.3)
    assert result["words"][0]["word"].lower().startswith("ask") and result["words"][0]["start"] >= 3.0
    assert result["words"][-1]["end"] <= 8.3


@needs_jfk
def test_a_cached_model_loads_by_name_without_the_network(hub):
    run = run_script("transcribe.py", str(JFK), "tiny", "en", env=hub)
    assert word_error_rate(JFK_WORDS, " ".join(w["word"] for w in run.json()["words"])) <= 0.1
    assert progress_events(run.stderr)[0]["model"] == "tiny"
    assert not [e for e in progress_events(run.stderr) if e["stage"] == "download"]


@needs_jfk
def test_a_model_that_cannot_be_downloaded_says_so(hub):
    error = run_script("transcribe.py", str(JFK), "small", env=hub).error()
    assert 'Speech model "small" could not be downloaded:' in error


def test_a_download_reports_its_bytes_against_the_total(tmp_path):
    events = []
    try:
        folder = download_with_progress("openai/whisper-tiny", "tiny", events.append, cache_dir=str(tmp_path))
    except Exception as exc:  # noqa: BLE001 - the hub refused or cannot be reached
        pytest.skip(f"openai/whisper-tiny cannot be downloaded here: {exc}")
    assert (tmp_path / "models--openai--whisper-tiny").is_dir() and str(tmp_path) in folder
    total = events[-1]["total"]
    assert total > 1_000_000 and events[-1] == {"stage": "download", "model": "tiny", "done": total, "total": total}
    assert all(0 <= e["done"] <= total for e in events)


def test_a_folder_without_a_model_is_named(tmp_path):
    with pytest.raises(ProcessingError, match='could not be loaded: no model.bin'):
        locate_model(str(tmp_path), lambda event: None)


@needs_jfk
def test_the_service_keeps_one_loaded_model_between_stretches(tiny_model):
    engine._models.clear()
    for start in (0.0, 3.0):
        transcribe_file(JFK, str(tiny_model), "en", start=start, end=start + 3)
    assert list(engine._models) == [f"whisper:{tiny_model}"]


@needs_jfk
def test_sigterm_stops_a_transcription_and_leaves_no_files(tmp_path, tiny_model):
    long_speech = tmp_path / "long.wav"
    ffmpeg("-stream_loop", "30", "-i", str(JFK), "-ac", "1", str(long_speech))
    work = tmp_path / "tmp"
    work.mkdir()
    child = subprocess.Popen(
        [sys.executable, str(ROOT / "transcribe.py"), str(long_speech), str(tiny_model)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env={**os.environ, "TMPDIR": str(work)},
    )  # fmt: skip
    for line in child.stderr:  # wait until recognition has begun
        if line.startswith(PREFIX) and json.loads(line[len(PREFIX) :])["stage"] == "transcribe":
            break
    began = time.monotonic()
    child.send_signal(signal.SIGTERM)
    out, err = child.communicate(timeout=60)
    assert child.returncode == 1 and out == "" and "interrupted" in err
    assert time.monotonic() - began < 30
    assert list(work.iterdir()) == []


# Engine choice and the built-in recogniser -------------------------------------------------

BROKEN_WHISPER = "raise ImportError('libctranslate2.so: cannot open shared object file')\n"


@pytest.fixture
def without_whisper(tmp_path):
    """An environment in which faster-whisper is present but cannot load."""
    package = tmp_path / "site" / "faster_whisper"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text(BROKEN_WHISPER)
    return {**os.environ, "PYTHONPATH": str(tmp_path / "site")}


@pytest.fixture(scope="session")
def sphinx_run(speech):
    return run_script("transcribe.py", str(speech), "pocketsphinx")


def test_the_built_in_recogniser_runs_when_asked_and_says_so(sphinx_run):
    assert progress_events(sphinx_run.stderr)[0] == {
        "stage": "engine", "engine": "pocketsphinx", "model": "pocketsphinx", "note": engine.CHOSEN_NOTE,
    }  # fmt: skip


def test_the_built_in_recogniser_takes_over_when_faster_whisper_cannot_load(speech, without_whisper):
    run = run_script("transcribe.py", str(speech), "base", env=without_whisper)
    assert run.json()["words"]
    assert progress_events(run.stderr)[0]["note"] == engine.NOT_INSTALLED_NOTE
    refused = run_script("transcribe.py", str(speech), "base", "de", env=without_whisper).error()
    assert 'Language "de" cannot be transcribed' in refused


def test_transcript_record_shape(sphinx_run):
    transcript = sphinx_run.json()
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


def test_fallback_recognises_clear_speech(sphinx_run):
    heard = " ".join(w["word"] for w in sphinx_run.json()["words"])
    assert word_error_rate(f"{SENTENCE_ONE} {SENTENCE_TWO}", heard) <= MAX_WORD_ERROR_RATE


def test_words_are_timed_on_the_file_and_split_at_the_pause(sphinx_run, media, speech):
    transcript = sphinx_run.json()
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


def test_a_stretch_is_timed_on_the_whole_file_by_the_built_in_recogniser(media, speech):
    second_sentence = duration(media / "one.wav") + 1.0
    result = transcribe_file(speech, "pocketsphinx", None, start=second_sentence - 0.5, end=duration(speech))
    assert result["words"][0]["word"] == "please"
    assert result["words"][0]["start"] >= second_sentence - 0.3


@pytest.mark.parametrize(
    "args, message",
    [
        (["/no/such/file.wav", "pocketsphinx"], "not found: /no/such/file.wav"),
        ([None, "pocketsphinx", "de"], 'Language "de"'),
    ],
)
def test_transcription_failures(script, speech, args, message):
    args = [str(speech) if a is None else a for a in args]
    assert message in script("transcribe.py", *args).error()


def test_a_file_without_sound_is_refused(script, tmp_path):
    silent_video = tmp_path / "picture.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x64:rate=5:duration=1", "-c:v", "libx264", str(silent_video))
    assert "no audio stream" in script("transcribe.py", str(silent_video), "pocketsphinx").error()


def test_a_missing_model_is_named(monkeypatch, tmp_path, speech):
    monkeypatch.setattr(sphinx_engine, "MODEL_DIR", tmp_path)
    with pytest.raises(ProcessingError, match=str(tmp_path)):
        sphinx_engine.SphinxEngine(tmp_path)


def test_decoded_audio_is_16khz_mono(tmp_path, speech):
    decoded = decode_for_recognition(speech, tmp_path)
    decoded.wav_file.seek(0)
    with wave.open(decoded.wav_file) as wav:
        assert (wav.getframerate(), wav.getnchannels(), wav.getsampwidth()) == (16000, 1, 2)
    assert len(decoded.read(1.0, 1.5)) == 8000 * 2
    assert list(tmp_path.iterdir()) == []  # the samples live on in the open file only
    decoded.close()
