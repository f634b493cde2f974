"""The service's POST endpoints with mutated bodies: every answer is the caller's fault (4xx) or
a success, a provider's failure on the language-model routes (502), never an unexpected 500
or a dropped connection, and the service stays up. Each run uses a new seed, printed on failure."""

import copy
import json
import random

import pytest
from conftest import ffmpeg
from fake_provider import FakeProvider
from service_client import Service, free_port

BODIES_PER_ROUTE = 80
ODD_VALUES = [None, True, False, 0, -1, 0.5, 1e308, -1e308, 2**64, "", "x", "-35", "/", "../etc/passwd",
              "\u0000", "é", [], [None], [1, 2], {}, {"start": 1}, {"index": "0", "word": 5},
              "a" * 5000]  # fmt: skip


@pytest.fixture(scope="module")
def ollama():
    fake = FakeProvider()
    fake.routes["/api/chat"] = (200, {"message": {"content": '{"fillerWords": [], "clips": []}'}})
    yield fake
    fake.close()


@pytest.fixture(scope="module")
def service(ollama, tmp_path_factory):
    running = Service(free_port(), {"XDG_CACHE_HOME": str(tmp_path_factory.mktemp("cache"))})
    yield running
    running.stop()


@pytest.fixture(scope="module")
def valid_bodies(ollama, tmp_path_factory):
    folder = tmp_path_factory.mktemp("fuzz")
    tone = folder / "tone.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", str(tone))
    words = [{"index": i, "word": w, "start": i * 0.5, "end": i * 0.5 + 0.4} for i, w in enumerate(["so", "um", "yes"])]
    ai = {"transcript": "so um yes", "words": words, "provider": "ollama", "model": "llama3", "base_url": ollama.url}
    # Inputs that do not exist keep the expensive routes from starting real work.
    return {
        "/audio/detect-silence": {"input_path": str(tone), "min_silence_ms": 200, "silence_db": -35},
        "/transcribe/segment": {"file_path": str(folder / "none.wav"), "start": 0, "end": 1},
        "/ai/filler-removal": {**ai, "custom_filler_words": "like"},
        "/ai/create-clip": {**ai, "target_duration": 30},
        "/export": {"input_path": str(folder / "none.mp4"), "output_path": str(folder / "out.mp4"),
                    "keep_segments": [{"start": 0, "end": 1}], "format": "mp4"},
    }  # fmt: skip


def mutated(body, rng: random.Random):
    """One to four changes anywhere in the body: a value replaced, removed, doubled or added."""
    root = {"body": copy.deepcopy(body)}
    for _ in range(rng.randint(1, 4)):
        holder, key = root, "body"
        while isinstance(holder[key], (dict, list)) and holder[key] and rng.random() > 0.3:
            holder = holder[key]
            key = rng.choice(list(holder)) if isinstance(holder, dict) else rng.randrange(len(holder))
        roll = rng.random()
        if roll < 0.15 and holder is not root and isinstance(holder, dict):
            del holder[key]
        elif roll < 0.25:
            holder[key] = [holder[key], copy.deepcopy(holder[key])]
        elif roll < 0.3 and isinstance(holder[key], dict):
            holder[key][rng.choice(["extra", "", "__proto__"])] = copy.deepcopy(rng.choice(ODD_VALUES))
        else:
            holder[key] = copy.deepcopy(rng.choice(ODD_VALUES))
    return root["body"]


def encoded(body, rng: random.Random) -> bytes:
    """The body as JSON text, now and then cut short or with a byte changed."""
    text = json.dumps(body, allow_nan=False).encode()
    roll = rng.random()
    if roll < 0.1 and text:
        return text[: rng.randrange(len(text))]
    if roll < 0.2 and text:
        at = rng.randrange(len(text))
        return text[:at] + bytes([rng.randrange(256)]) + text[at + 1 :]
    return text


def test_mutated_bodies_are_answered_as_the_callers_fault_and_the_service_stays_up(service, valid_bodies):
    seed = random.randrange(2**31)
    rng = random.Random(seed)
    statuses: dict[int, int] = {}
    for route, valid in valid_bodies.items():
        for n in range(BODIES_PER_ROUTE):
            body = valid if n == 0 else mutated(valid, rng)
            data = encoded(body, rng) if n else json.dumps(body).encode()
            reply = service.post(route, data, headers={"Content-Type": "application/json"})
            where = f"seed {seed}, {route}: {data[:300]!r} -> {reply.status} {reply.body[:300]!r}"
            allowed = reply.status < 500 or (reply.status == 502 and route.startswith("/ai/"))
            assert allowed, where
            if reply.status >= 400:
                key = "error" if route.startswith("/ai/") else "detail"
                assert isinstance(reply.json().get(key), str), where
            statuses[reply.status] = statuses.get(reply.status, 0) + 1
    assert service.get("/health").status == 200
    print(f"service fuzz: {sum(statuses.values())} bodies, statuses {dict(sorted(statuses.items()))} (seed {seed})")
    # Some bodies got through to the work, most were refused: the fuzz reached both sides.
    assert statuses.get(200, 0) > 0 and sum(n for status, n in statuses.items() if 400 <= status < 500) > 0, statuses
