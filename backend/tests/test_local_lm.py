"""The built-in language model: its weights read without a framework, clip suggestions it ranks
and names, the heuristic when it cannot be had, and one completion through ai_provider.py.
Tests that run a model use the smallest of its family and skip when the hub does not serve it."""

import json
import os
import struct
from pathlib import Path

import numpy as np
import pytest
from quillora_backend import local_lm, offline_ai
from quillora_backend.ai_tasks import IndexedWord
from quillora_backend.local_lm import LocalModelUnavailable, read_safetensors


def test_safetensors_of_every_weight_type_read_as_float32(tmp_path):
    values = np.array([[1.5, -2.0], [0.0, 3.25]], dtype=np.float32)
    # bfloat16 is the upper half of a float32; these four values are exact in it
    tensors = {"bf": ("BF16", (values.view(np.uint32) >> 16).astype(np.uint16).tobytes()),
               "half": ("F16", values.astype(np.float16).tobytes()), "full": ("F32", values.tobytes())}  # fmt: skip
    header, data = {"__metadata__": {"format": "pt"}}, b""
    for name, (kind, raw) in tensors.items():
        header[name] = {"dtype": kind, "shape": [2, 2], "data_offsets": [len(data), len(data) + len(raw)]}
        data += raw
    text = json.dumps(header).encode()
    (tmp_path / "model.safetensors").write_bytes(struct.pack("<Q", len(text)) + text + data)
    read = read_safetensors(tmp_path / "model.safetensors")
    assert set(read) == set(tensors)
    for name in tensors:
        assert read[name].dtype == np.float32 and np.array_equal(read[name], values)


SENTENCES = [
    "So yes it is what it is and we know that.",
    "Volcanic eruptions reshaped coastal villages, displacing fishermen and farmers overnight.",
    "Okay, can everyone hear me at the back?",
    "The surgeons who slept eight hours made forty percent fewer errors than those who slept five.",
]


def talk(minutes: float) -> list[IndexedWord]:
    """Words 0.4 s apart with a pause after each sentence, the sentences taken in turn."""
    words, clock, turn = [], 0.0, 0
    while clock < minutes * 60:
        for text in SENTENCES[turn % len(SENTENCES)].split():
            words.append(IndexedWord(len(words), text, clock, clock + 0.3))
            clock += 0.4
        clock += 0.5
        turn += 1
    return words


def assert_clips_on_sentence_boundaries(clips, words, target):
    starts = {w.start for i, w in enumerate(words) if i == 0 or words[i - 1].word.endswith((".", "?"))}
    ends = {w.end for w in words if w.word.endswith((".", "?"))}
    assert 0 < len(clips) <= offline_ai.MAX_CLIPS
    for clip in clips:
        assert clip["startTime"] in starts and clip["endTime"] in ends
        assert words[0].start <= clip["startTime"] < clip["endTime"] <= words[-1].end
        assert offline_ai.CLIP_MIN_SECONDS <= clip["endTime"] - clip["startTime"] <= target
        assert clip["title"].strip() and clip["reason"].strip()
    ordered = sorted(clips, key=lambda c: c["startTime"])
    assert ordered == clips and all(a["endTime"] <= b["startTime"] for a, b in zip(ordered, ordered[1:]))


@pytest.fixture(scope="module")
def smallest_model():
    try:
        return local_lm.load(local_lm.SMALLEST_REPO)
    except LocalModelUnavailable as exc:
        pytest.skip(f"no language model for tests: {exc}")


def test_the_model_rates_and_names_clips_of_whole_sentences_inside_the_media(smallest_model):
    words = talk(10)
    answer = offline_ai.clip_answer(words, 45, lambda: smallest_model)
    assert answer["suggestedBy"] == "SmolLM2-135M-Instruct" and "note" not in answer
    assert_clips_on_sentence_boundaries(answer["clips"], words, 45)
    assert all(clip["reason"].startswith("SmolLM2-135M-Instruct reads it as ") for clip in answer["clips"])


def test_without_the_model_the_heuristic_answers_and_says_why():
    def unavailable():
        raise LocalModelUnavailable("The built-in language model is turned off")

    words = talk(10)
    answer = offline_ai.clip_answer(words, 60, unavailable)
    assert answer["suggestedBy"] == "heuristic" and answer["note"].startswith("The built-in language model is turned off")
    assert_clips_on_sentence_boundaries(answer["clips"], words, 60)
    assert all(clip["reason"].endswith("chosen without the language model (The built-in language model is turned off)")
               for clip in answer["clips"])  # fmt: skip
    # nothing long enough to clip: the model is not even asked for
    assert offline_ai.clip_answer(words[:10], 60, unavailable) == {"clips": [], "suggestedBy": "heuristic"}


@pytest.mark.parametrize(
    "name, message",
    [("none", "turned off"), ("SmolLM2", "not a model name of the form owner/name")],
)
def test_a_model_that_cannot_be_used_says_why(monkeypatch, name, message):
    monkeypatch.setenv(local_lm.MODEL_ENV, name)
    with pytest.raises(LocalModelUnavailable, match=message):
        local_lm.load()


def test_titles_are_one_plain_line():
    assert offline_ai._clean_title('Title: "Volcanic Villages."\nMore text') == "Volcanic Villages"
    assert offline_ai._clean_title("") == ""
    assert len(offline_ai._clean_title("word " * 40)) == offline_ai.TITLE_LENGTH


def test_ai_complete_with_the_builtin_provider_answers_from_the_local_model(script, smallest_model, monkeypatch):
    monkeypatch.setenv(local_lm.MODEL_ENV, local_lm.SMALLEST_REPO)
    run = script("ai_provider.py", "complete", "What is the capital of France? One word.", "builtin",
                 "null", "null", "Answer briefly.", "0", stdin=json.dumps({"api_key": None}))  # fmt: skip
    assert run.status == 0, run.stderr
    assert "paris" in run.json()["response"].lower()
    monkeypatch.setenv(local_lm.MODEL_ENV, "none")
    failed = script("ai_provider.py", "complete", "Hi", "builtin", stdin=json.dumps({"api_key": None}))
    assert "turned off" in failed.error() and "Settings › AI" in failed.error()


def test_the_service_reports_the_model_and_suggests_clips_with_it(smallest_model, tmp_path):
    from service_client import Service, free_port

    service = Service(free_port(), {local_lm.MODEL_ENV: local_lm.SMALLEST_REPO})
    try:
        state = service.get("/ai/builtin-model").json()
        assert state["name"] == "SmolLM2-135M-Instruct" and state["ready"] and state["sizeBytes"] > 100_000_000
        words = talk(3)
        body = {"provider": "builtin", "target_duration": 60,
                "words": [{"index": w.index, "word": w.word, "start": w.start, "end": w.end} for w in words]}  # fmt: skip
        reply = service.post("/ai/create-clip", body)
        assert reply.status == 200 and reply.json()["suggestedBy"] == "SmolLM2-135M-Instruct"
        assert_clips_on_sentence_boundaries(reply.json()["clips"], words, 60)
    finally:
        service.stop()


def test_the_first_use_downloads_the_model_with_its_bytes_reported_then_converts_it(tmp_path, smallest_model):
    import subprocess
    import sys

    from conftest import BACKEND

    program = (
        "import json, sys\n"
        "from quillora_backend import local_lm\n"
        "events = []\n"
        "folder = local_lm.locate(local_lm.SMALLEST_REPO, events.append)\n"
        "print(json.dumps({'folder': str(folder), 'events': events, 'status': local_lm.status(local_lm.SMALLEST_REPO).as_json()}))\n"
    )  # fmt: skip
    # An empty hub cache of the test's own (HF_HOME), so the model is fetched as on a fresh install,
    # by two processes at once (the service and a script may both meet it unconverted).
    env = {**os.environ, "HF_HOME": str(tmp_path / "hf"), "PYTHONPATH": str(BACKEND)}
    runs = [subprocess.Popen([sys.executable, "-c", program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, cwd=BACKEND, env=env) for _ in range(2)]  # fmt: skip
    answers = [run.communicate(timeout=600) + (run.returncode,) for run in runs]
    for _, stderr, code in answers:
        if code != 0 and "could not be downloaded" in stderr:
            pytest.skip(f"the hub does not serve {local_lm.SMALLEST_REPO} here: {stderr.strip().splitlines()[-1]}")
        assert code == 0, stderr
    stdout = answers[0][0]
    answer = json.loads(stdout)
    assert json.loads(answers[1][0])["folder"] == answer["folder"]
    leftovers = list(Path(answer["folder"]).parent.glob("*.partial-*"))
    assert leftovers == [], leftovers
    downloads = [e for e in answer["events"] if e["stage"] == "download"]
    assert downloads and downloads[-1]["done"] == downloads[-1]["total"] > 100_000_000
    assert all(a["done"] <= b["done"] for a, b in zip(downloads, downloads[1:]))
    assert answer["folder"].startswith(str(tmp_path / "hf" / "hub" / "models--HuggingFaceTB--SmolLM2-135M-Instruct"))
    assert answer["folder"].endswith(local_lm.CONVERTED_FOLDER)
    assert answer["status"]["ready"] and not answer["status"]["downloading"]
