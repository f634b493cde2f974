"""The built-in provider: filler words read off the words and their punctuation, clips of whole
sentences; through the service and on speech the recogniser heard."""

import pytest
from quillora_backend.ai_tasks import IndexedWord
from quillora_backend.offline_ai import detect_fillers, suggest_clips


def fillers(text: str, custom: str | None = None) -> list[tuple[str, str]]:
    words = [IndexedWord(i, w) for i, w in enumerate(text.split())]
    return [(f["word"], f["reason"]) for f in detect_fillers(words, custom)]


@pytest.mark.parametrize(
    "text, expected",
    [
        ("So, um, we left.", [("um,", "Hesitation")]),
        ("Ummm okay. Uhh, hmm. Erm right.", [("Ummm", "Hesitation"), ("Uhh,", "Hesitation"), ("hmm.", "Hesitation"), ("Erm", "Hesitation")]),
        ("I I think we we can.", [("I", "Repeated word"), ("we", "Repeated word")]),
        ("I think I think so.", [("I", "Repeated phrase (a false start)"), ("think", "Repeated phrase (a false start)")]),
        ("The th- the plan works.", [("th-", "False start (a word broken off)")]),
        ("It was, like, huge.", [("like,", 'Filler phrase ("like")')]),
        ("And, you know, we left.", [("you", 'Filler phrase ("you know")'), ("know,", 'Filler phrase ("you know")')]),
        ("I mean, it works.", [("I", 'Filler phrase ("I mean")'), ("mean,", 'Filler phrase ("I mean")')]),
        # the same words carrying meaning are left alone
        ("I like pizza. It looks like rain. You know the answer. I mean what I say.", []),
        ("I had had enough. I know that that is true. Stop. Stop.", []),
        # a recogniser's lone dash between a stumble and its restart is no word of its own
        ("They - they said so.", [("They", "Repeated word")]),
        ("We basically agreed.", [("basically", "Custom filler word")]),
    ],
)  # fmt: skip
def test_fillers_are_found_where_the_words_and_punctuation_mark_them(text, expected):
    assert fillers(text, "basically") == expected


def timed(text: str, seconds_per_word: float = 0.4) -> list[IndexedWord]:
    return [IndexedWord(i, w, i * seconds_per_word, i * seconds_per_word + 0.3) for i, w in enumerate(text.split())]


def test_clips_are_whole_sentences_within_bounds_most_telling_first():
    filler = "So yes it is what it is and we know that. "
    telling = "Volcanic eruptions reshaped coastal villages, displacing fishermen and farmers overnight. "
    words = timed((filler * 20) + (telling * 8) + (filler * 20))
    clips = suggest_clips(words, 30)
    assert clips and len(clips) <= 5
    sentence_starts = {w.start for i, w in enumerate(words) if i == 0 or words[i - 1].word.endswith(".")}
    sentence_ends = {w.end for w in words if w.word.endswith(".")}
    for clip in clips:
        assert 20 <= clip["endTime"] - clip["startTime"] <= 30
        assert clip["startTime"] in sentence_starts and clip["endTime"] in sentence_ends
        assert clip["title"] and clip["reason"]
    best = max(clips, key=lambda c: "Volcanic" in c["title"])
    assert "Volcanic" in best["title"]
    assert suggest_clips(timed("Too short. Really."), 30) == []
    assert suggest_clips(timed("One sentence that goes on far past a clip " * 20 + "end."), 30) == []


def test_without_punctuation_the_pauses_mark_the_sentences():
    words, clock = [], 0.0
    for phrase in range(12):  # phrases of 10 words, 0.4 s apart, with a 1 s pause after each
        for number in range(10):
            words.append(IndexedWord(len(words), f"volcanic{phrase}x{number}", clock, clock + 0.3))
            clock += 0.4
        clock += 1.0
    clips = suggest_clips(words, 30)
    starts = {w.start for i, w in enumerate(words) if i % 10 == 0}
    ends = {w.end for i, w in enumerate(words) if i % 10 == 9}
    assert clips and all(c["startTime"] in starts and c["endTime"] in ends for c in clips)
    assert all(20 <= c["endTime"] - c["startTime"] <= 30 for c in clips)


def test_the_service_answers_with_the_built_in_provider(service_with_words):
    service, words = service_with_words
    reply = service.post("/ai/filler-removal", {"words": words, "provider": "builtin"})
    assert reply.status == 200 and reply.json()["fillerWords"][0] == {"index": 1, "word": "um,", "reason": "Hesitation"}
    clips = service.post("/ai/create-clip", {"words": words, "provider": "builtin", "target_duration": 0})
    assert clips.status == 400 and "target_duration" in clips.json()["error"]


@pytest.fixture
def service_with_words(free_service):
    text = "So, um, we left the house at noon."
    return free_service, [{"index": i, "word": w, "start": i * 0.5, "end": i * 0.5 + 0.4} for i, w in enumerate(text.split())]


@pytest.fixture
def free_service(tmp_path):
    from service_client import Service, free_port

    running = Service(free_port(), {"XDG_CACHE_HOME": str(tmp_path)})
    yield running
    running.stop()


def test_planted_fillers_are_found_in_what_the_recogniser_heard(tmp_path):
    from quillora_backend.speech.engine import transcribe_file
    from testing.planted_fillers import make_planted_speech, score
    from testing.whisper_models import ModelNotServed, converted_whisper

    try:
        model = converted_whisper("tiny")
    except ModelNotServed as exc:
        pytest.skip(f"no Whisper model for tests: {exc}")
    speech = make_planted_speech(tmp_path)
    heard = transcribe_file(speech.audio, str(model))["words"]
    words = [IndexedWord(i, w["word"], w["start"], w["end"]) for i, w in enumerate(heard)]
    result = score(speech, words, detect_fillers(words))
    # The smallest model smooths a few repeats away ("I I think" is heard as "I think"); the
    # benchmark measures the default model, which hears them all. Nothing unplanted is flagged.
    assert result.precision == 1.0 and result.recall >= 0.75, (result, [w.word for w in words])


def test_a_real_speech_without_fillers_gives_none():
    from quillora_backend.speech.engine import transcribe_file
    from testing.fixtures import real_speech
    from testing.whisper_models import ModelNotServed, converted_whisper

    if real_speech() is None:
        pytest.skip("the shared real recording jfk.flac is not here")
    try:
        model = converted_whisper("tiny")
    except ModelNotServed as exc:
        pytest.skip(f"no Whisper model for tests: {exc}")
    heard = transcribe_file(real_speech(), str(model))["words"]
    assert detect_fillers([IndexedWord(i, w["word"]) for i, w in enumerate(heard)]) == []


def test_the_speaker_raising_their_voice_lifts_a_stretch_of_equal_content():
    import numpy as np
    from quillora_backend.offline_ai import Loudness, clip_candidates

    sentence = "Volcanic eruptions reshaped coastal villages, displacing fishermen and farmers overnight. "
    words = timed(sentence * 24)  # 96 s, the same content throughout
    rate = 100
    samples = np.full(int(words[-1].end * rate) + rate, 1000, dtype=np.int16)
    samples[50 * rate : 80 * rate] = 4000  # four times as loud from 50 s to 80 s
    ranked = clip_candidates(words, 30, Loudness(samples, rate))
    best = ranked[0]
    assert 45 <= best.start and best.end <= 85 and best.energy > 1.0
    assert min(c.energy for c in ranked) >= 0.7 and max(c.energy for c in ranked) <= 1.3
    assert any("dB above their usual level" in c["reason"] for c in suggest_clips(words, 30, Loudness(samples, rate)))
    assert [c.energy for c in clip_candidates(words, 30)] == [1.0] * len(ranked)


def test_the_media_for_the_speakers_energy_must_be_a_file_the_window_opened(free_service):
    words = [{"index": i, "word": "Word.", "start": i * 1.0, "end": i * 1.0 + 0.5} for i in range(40)]
    reply = free_service.post("/ai/create-clip", {"words": words, "provider": "builtin", "input_path": "/etc/passwd"})
    assert reply.status == 403 and "input_path" in reply.json()["error"]
