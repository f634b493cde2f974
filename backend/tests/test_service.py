"""The processing service over real HTTP: every endpoint and the security battery."""

import json
import subprocess
import sys
import wave
from io import BytesIO
from urllib.parse import quote

import pytest
from conftest import duration, ffmpeg
from fake_provider import FakeProvider
from quillora_backend.atomic import UnfinishedOutputs
from quillora_backend.waveform import MAX_SAMPLES, display_rate
from service_client import APP_ORIGIN, SECRET, SERVICE, Service, free_port


@pytest.fixture(scope="module")
def ollama():
    fake = FakeProvider()
    yield fake
    fake.close()


@pytest.fixture(scope="module")
def cache_home(tmp_path_factory):
    return tmp_path_factory.mktemp("cache")


@pytest.fixture(scope="module")
def service(ollama, cache_home):
    running = Service(free_port(), {"XDG_CACHE_HOME": str(cache_home), "QUILLORA_OLLAMA_URL": ollama.url})
    yield running
    running.stop()


@pytest.fixture(autouse=True)
def fresh_provider(ollama):
    ollama.routes.clear()
    ollama.requests.clear()


def q(path) -> str:
    return quote(str(path), safe="")


# Security ------------------------------------------------------------------------------------


@pytest.mark.parametrize("host", ["evil.example:{port}", "127.0.0.1", "127.0.0.1:1", "localhost.evil.example:{port}", ""])
def test_foreign_host_names_are_refused(service, host):
    reply = service.get("/health", host=host.format(port=service.port))
    assert reply.status == 403 and "Host not allowed" in reply.json()["detail"]


@pytest.mark.parametrize("host", ["127.0.0.1:{port}", "localhost:{port}"])
def test_loopback_host_names_are_served(service, host):
    assert service.get("/health", host=host.format(port=service.port)).json() == {"status": "ok"}


def test_cors_only_for_the_app(service):
    reply = service.get("/health", headers={"Origin": APP_ORIGIN})
    assert reply.headers["access-control-allow-origin"] == APP_ORIGIN
    assert "access-control-allow-origin" not in service.get("/health").headers
    foreign = service.get("/health", headers={"Origin": "https://evil.example"})
    assert foreign.status == 403 and "access-control-allow-origin" not in foreign.headers
    assert service.get("/health", headers={"Origin": "null"}).status == 403


def test_preflight(service):
    headers = {"Origin": APP_ORIGIN, "Access-Control-Request-Method": "POST",
               "Access-Control-Request-Headers": "content-type, x-quillora-secret"}  # fmt: skip
    reply = service.request("OPTIONS", "/audio/detect-silence", headers=headers, secret=None)
    assert reply.status == 204
    assert reply.headers["access-control-allow-origin"] == APP_ORIGIN
    assert "POST" in reply.headers["access-control-allow-methods"]
    allowed = reply.headers["access-control-allow-headers"].lower()
    assert "content-type" in allowed and "x-quillora-secret" in allowed
    assert service.request("OPTIONS", "/file", headers={**headers, "Origin": "https://evil.example"}).status == 403


WRONG_SECRETS = {
    "missing": None,
    "empty": "",
    "another value": "0" * len(SECRET),
    "a prefix": SECRET[:-1],
    "longer": SECRET + "0",
    "other case": SECRET.upper(),
    "not ASCII": "é" * len(SECRET),
}


@pytest.mark.parametrize("wrong", WRONG_SECRETS.values(), ids=WRONG_SECRETS.keys())
@pytest.mark.parametrize(
    "method, path, key",
    [("GET", "/file?path={video}", "detail"), ("GET", "/audio/waveform?path={video}", "detail"),
     ("POST", "/audio/detect-silence", "detail"), ("POST", "/ai/filler-removal", "error"),
     ("GET", "/ai/ollama-models", "detail"), ("GET", "/export/progress", "detail"),
     ("POST", "/export", "detail"), ("GET", "/nowhere", "detail")],
)  # fmt: skip
def test_requests_without_the_secret_are_refused(service, video, method, path, key, wrong):
    body = {} if method == "POST" else None
    reply = service.request(method, path.format(video=q(video)), body, headers={"Origin": APP_ORIGIN}, secret=wrong)
    assert reply.status == 401 and "service secret" in reply.json()[key]
    # The refusal is readable by the app, so it can tell the user what went wrong.
    assert reply.headers["access-control-allow-origin"] == APP_ORIGIN


def test_a_refused_request_does_nothing(service, cache_home, tone, tmp_path):
    cached_before = sorted(cache_home.rglob("*"))
    assert service.get(f"/audio/waveform?path={q(tone)}", secret=None).status == 401
    assert sorted(cache_home.rglob("*")) == cached_before
    out = tmp_path / "out.wav"
    body = {"input_path": str(tone), "output_path": str(out), "keep_segments": [{"start": 0, "end": 1}]}
    assert service.post("/export", body, secret="wrong").status == 401
    assert not out.exists() and list(tmp_path.iterdir()) == []


def test_the_secret_in_the_query_opens_media_urls(service, video):
    """Media elements cannot send headers, so /file and the waveform take it as `secret=`."""
    service.grant("open", video)
    assert service.get(f"/file?path={q(video)}&secret={SECRET}", secret=None).body == video.read_bytes()
    assert service.get(f"/file?path={q(video)}&secret={SECRET[:-1]}x", secret=None).status == 401
    assert service.get("/health", secret=None).json() == {"status": "ok"}


@pytest.mark.parametrize(
    "secret, message",
    [(None, "QUILLORA_SERVICE_SECRET is not set"), ("", "QUILLORA_SERVICE_SECRET is not set"),
     ("short", "at least 32 printable ASCII characters")],
)  # fmt: skip
def test_the_service_refuses_to_start_without_a_secret(secret, message):
    env = {"QUILLORA_SERVICE_PORT": str(free_port()), "PATH": "/usr/bin:/bin"}
    if secret is not None:
        env["QUILLORA_SERVICE_SECRET"] = secret
    done = subprocess.run([sys.executable, str(SERVICE)], env=env, capture_output=True, text=True, timeout=30)
    assert done.returncode != 0 and message in done.stderr


@pytest.mark.parametrize(
    "path, content_type, key",
    [("/audio/detect-silence", "text/plain", "detail"), ("/ai/filler-removal", "application/x-www-form-urlencoded", "error"),
     ("/transcribe/segment", None, "detail")],
)  # fmt: skip
def test_posts_must_be_json(service, path, content_type, key):
    headers = {"Content-Type": content_type} if content_type else {}
    reply = service.post(path, b'{"input_path": "/x"}', headers=headers)
    assert reply.status == 415 and "application/json" in reply.json()[key]


def test_oversized_bodies_are_refused(service):
    headers = {"Content-Type": "application/json", "Content-Length": str(64 * 1024 * 1024)}
    assert service.post("/audio/detect-silence", b"{}", headers=headers).status == 413
    huge = b'{"transcript": "' + b"a" * (33 * 1024 * 1024) + b'"}'
    assert service.post("/ai/filler-removal", huge, headers={"Content-Type": "application/json"}).status == 413


@pytest.mark.parametrize(
    "method, path, body, status, key, text",
    [
        ("GET", "/file", None, 400, "detail", "path: is required"),
        ("GET", "/file?path=relative.mp4", None, 400, "detail", "path: must be an absolute path"),
        ("GET", "/audio/waveform?path=..%2Fx.wav", None, 400, "detail", "must be an absolute path"),
        ("POST", "/audio/detect-silence", {"input_path": "/x.wav", "silence_db": -30}, 400, "detail", "min_silence_ms: is required"),
        ("POST", "/audio/detect-silence", {"input_path": "/x.wav", "min_silence_ms": "500", "silence_db": -30}, 400, "detail", "min_silence_ms: must be a number"),
        ("POST", "/transcribe/segment", {"file_path": "x.wav", "start": 0, "end": 1}, 400, "detail", "file_path: must be an absolute path"),
        ("POST", "/transcribe/segment", {"file_path": "/x.wav", "start": 2, "end": 1}, 400, "detail", "end: must be after start"),
        ("POST", "/transcribe/segment", [1, 2], 400, "detail", "body: must be a JSON object"),
        ("POST", "/ai/filler-removal", {"provider": "ollama"}, 400, "error", "words: is required"),
        ("POST", "/ai/create-clip", {"provider": "ollama", "words": [{"index": 0, "word": "a"}]}, 400, "error", "words[0].start"),
        ("POST", "/ai/filler-removal", {"words": []}, 400, "error", "provider: is required"),
        ("GET", "/nowhere", None, 404, "detail", "Not Found"),
    ],
)
def test_bad_requests_name_the_field(service, method, path, body, status, key, text):
    reply = service.request(method, path, body)
    assert reply.status == status
    assert text in reply.json()[key]


def test_invalid_json_body(service):
    reply = service.post("/audio/detect-silence", b"{nope", headers={"Content-Type": "application/json"})
    assert reply.status == 400 and "body: not valid JSON" in reply.json()["detail"]


# Files and waveforms ----------------------------------------------------------------------


def test_file_streams_with_ranges(service, video):
    service.grant("open", video)
    whole = service.get(f"/file?path={q(video)}", headers={"Origin": APP_ORIGIN})
    assert whole.status == 200 and whole.body == video.read_bytes()
    assert whole.headers["content-type"] == "video/mp4" and whole.headers["accept-ranges"] == "bytes"
    assert whole.headers["access-control-allow-origin"] == APP_ORIGIN
    size = video.stat().st_size
    part = service.get(f"/file?path={q(video)}", headers={"Range": "bytes=100-199"})
    assert part.status == 206 and part.body == video.read_bytes()[100:200]
    assert part.headers["content-range"] == f"bytes 100-199/{size}"
    tail = service.get(f"/file?path={q(video)}", headers={"Range": "bytes=-10"})
    assert tail.status == 206 and tail.body == video.read_bytes()[-10:]


def test_only_files_the_window_chose_are_served_and_written(service, video, tmp_path):
    refused = service.get("/file?path=%2Fetc%2Fpasswd")
    assert refused.status == 403 and refused.json() == {
        "detail": "path: /etc/passwd was not opened in Quillora; the service serves only files the user chose"
    }
    # A link to a chosen file is the file; a link elsewhere is refused where it points.
    (tmp_path / "link.mp4").symlink_to(video)
    (tmp_path / "shadow").symlink_to("/etc/shadow")
    service.grant("open", tmp_path / "link.mp4")
    assert service.get(f"/file?path={q(video)}").body == video.read_bytes()
    assert service.get(f"/file?path={q(tmp_path / 'shadow')}").status == 403
    body = {"input_path": str(video), "output_path": "/etc/passwd", "format": "edl",
            "keep_segments": [{"start": 0.5, "end": 1.5}]}  # fmt: skip
    written = service.post("/export/timeline", body)
    assert written.status == 403 and "was not chosen in a save dialog" in written.json()["detail"]
    # Opening a file is no leave to write it.
    service.grant("open", tmp_path / "opened.edl")
    assert service.post("/export/timeline", {**body, "output_path": str(tmp_path / "opened.edl")}).status == 403
    bad = service.post("/paths/grant", {"path": "relative.mp4", "use": "open"})
    assert bad.status == 400 and "path: must be an absolute path" in bad.json()["detail"]
    assert service.post("/paths/grant", {"path": "/x.mp4", "use": "write"}).status == 400


@pytest.mark.parametrize("route", ["/file", "/audio/waveform"])
def test_missing_and_odd_paths(service, route, tmp_path):
    service.grant("open", tmp_path / "gone.mp4", tmp_path)
    missing = service.get(f"{route}?path={q(tmp_path / 'gone.mp4')}")
    assert missing.status == 404 and "not found" in missing.json()["detail"]
    assert service.get(f"{route}?path={q(tmp_path)}").status == 400


def parse_wav(body: bytes):
    with wave.open(BytesIO(body)) as wav:
        return wav.getframerate(), wav.getnchannels(), wav.getsampwidth(), wav.getnframes()


def test_waveform_is_pcm16_mono_and_cached(service, speech, cache_home, tmp_path):
    source = tmp_path / "talk.wav"
    source.write_bytes(speech.read_bytes())
    first = service.get(f"/audio/waveform?path={q(source)}", headers={"Origin": APP_ORIGIN})
    assert first.status == 200 and first.body[:4] == b"RIFF" and first.body[8:12] == b"WAVE"
    assert first.headers["access-control-allow-origin"] == APP_ORIGIN
    rate, channels, width, frames = parse_wav(first.body)
    assert (rate, channels, width) == (8000, 1, 2)
    assert frames / rate == pytest.approx(duration(speech), abs=0.01)
    cached = list((cache_home / "com.quillora.app" / "waveforms").glob("*.wav"))
    assert cached
    stamps = {p: p.stat().st_mtime_ns for p in cached}
    assert service.get(f"/audio/waveform?path={q(source)}").body == first.body
    assert {p: p.stat().st_mtime_ns for p in cached} == stamps  # served from the cache
    ffmpeg("-f", "lavfi", "-i", "sine=duration=2", str(source))  # the file changes: a new rendering
    assert parse_wav(service.get(f"/audio/waveform?path={q(source)}").body)[3] == pytest.approx(2 * 8000, abs=2)


def test_waveform_of_a_silent_video_is_silence_of_its_length(service, tmp_path):
    picture = tmp_path / "picture.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x64:rate=10:duration=3", "-c:v", "libx264", str(picture))
    body = service.get(f"/audio/waveform?path={q(picture)}").body
    rate, _, _, frames = parse_wav(body)
    assert frames / rate == pytest.approx(3.0, abs=0.05)
    assert set(body[44:]) == {0}


@pytest.mark.parametrize(
    "seconds, rate", [(0, 8000), (60, 8000), (3600, 5000), (5 * 3600, 1000), (40 * 3600, 100)]
)
def test_display_rate_keeps_long_recordings_small(seconds, rate):
    assert display_rate(seconds) == rate
    if seconds <= 5 * 3600:
        assert seconds * display_rate(seconds) <= MAX_SAMPLES < 20_000_000


# Silence and re-transcription -------------------------------------------------------------


def test_detect_silence_finds_the_pause(service, speech, media):
    reply = service.post("/audio/detect-silence", {"input_path": str(speech), "min_silence_ms": 500, "silence_db": -35})
    assert reply.status == 200
    ranges = reply.json()["ranges"]
    pause_start = duration(media / "one.wav")
    pause = next(r for r in ranges if r["start"] > 1)
    assert pause["start"] <= pause_start + 0.05 and pause["end"] >= pause_start + 0.9
    assert pause["duration"] == pytest.approx(pause["end"] - pause["start"], abs=0.002)


def test_detect_silence_errors(service, tmp_path, tone):
    missing = service.post("/audio/detect-silence", {"input_path": str(tmp_path / "x.wav"), "min_silence_ms": 500, "silence_db": -35})
    assert missing.status == 404
    positive = service.post("/audio/detect-silence", {"input_path": str(tone), "min_silence_ms": 500, "silence_db": 5})
    assert positive.status == 400 and "0 dB or below" in positive.json()["detail"]
    endless = service.post("/audio/detect-silence", {"input_path": str(tone), "min_silence_ms": 1e308, "silence_db": -35})
    assert endless.status == 400 and "at most 86400000 ms" in endless.json()["detail"]
    # ffmpeg reads no exponent in a duration: a tiny length is written out in decimals.
    tiny = service.post("/audio/detect-silence", {"input_path": str(tone), "min_silence_ms": 1e-6, "silence_db": -35})
    assert tiny.status == 200


def test_transcribe_segment_returns_words_on_the_file_time_axis(service, speech, media):
    second = duration(media / "one.wav") + 1.0
    body = {"file_path": str(speech), "start": second - 0.3, "end": duration(speech), "model": "pocketsphinx"}
    reply = service.post("/transcribe/segment", body)
    assert reply.status == 200
    words = reply.json()["words"]
    assert words[0]["word"] == "please" and words[0]["start"] >= second - 0.3
    assert set(words[0]) == {"word", "start", "end", "confidence"}


def test_transcribe_segment_of_a_missing_file(service, tmp_path):
    reply = service.post("/transcribe/segment", {"file_path": str(tmp_path / "x.wav"), "start": 0, "end": 1})
    assert reply.status == 404 and "not found" in reply.json()["detail"]


def test_the_engine_is_named_and_the_built_in_recogniser_refuses_other_languages(service, speech):
    engine = service.get("/speech/engine").json()
    assert engine == {"engine": "faster-whisper", "languages": None, "uses_model_names": True, "enable_hint": ""}
    body = {"file_path": str(speech), "start": 0, "end": 1, "model": "pocketsphinx"}
    refused = service.post("/transcribe/segment", {**body, "language": "de"})
    assert refused.status == 400 and 'Language "de" cannot be transcribed' in refused.json()["detail"]
    assert service.post("/transcribe/segment", {**body, "language": "en"}).status == 200


# Language models -----------------------------------------------------------------------------

WORDS = ["So", "um", "I", "like", "really", "think", "you", "know", "this", "works."]


def test_filler_removal(service, ollama):
    ollama.routes["/api/chat"] = (200, {"message": {"content": 'Sure! ```json\n[{"index": 3, "word": "like", "reason": "padding"},'
                                                    ' {"index": 99, "word": "x", "reason": "bad index"},'
                                                    ' {"index": 5, "word": "like", "reason": "wrong word"}]\n```'}})  # fmt: skip
    body = {"transcript": " ".join(WORDS), "words": [{"index": i, "word": w} for i, w in enumerate(WORDS)],
            "provider": "ollama", "model": "llama3", "base_url": ollama.url, "custom_filler_words": "you know"}  # fmt: skip
    reply = service.post("/ai/filler-removal", body)
    assert reply.status == 200
    assert reply.json() == {"fillerWords": [
        {"index": 1, "word": "um", "reason": "Filler sound"},
        {"index": 3, "word": "like", "reason": "padding"},
        {"index": 6, "word": "you", "reason": "Custom filler word"},
        {"index": 7, "word": "know", "reason": "Custom filler word"},
    ]}  # fmt: skip
    sent = ollama.requests[0]["body"]
    assert sent["model"] == "llama3" and "[3]like" in sent["messages"][-1]["content"]


def test_provider_failures_use_the_error_key(service, ollama):
    ollama.routes["/api/chat"] = (404, {"error": "model 'llama9' not found"})
    body = {"transcript": "a", "words": [{"index": 0, "word": "a", "start": 0, "end": 1}], "provider": "ollama",
            "model": "llama9", "base_url": ollama.url}  # fmt: skip
    for route in ("/ai/filler-removal", "/ai/create-clip"):
        reply = service.post(route, body)
        assert reply.status == 502 and "model 'llama9' not found" in reply.json()["error"]
    refused = service.post("/ai/filler-removal", {**body, "provider": "openai", "api_key": "sk-secret-123456789", "base_url": ollama.url})
    assert refused.status == 502 and "sk-secret" not in refused.body.decode()


def test_create_clip_snaps_to_words(service, ollama):
    words = [{"index": i, "word": f"w{i}.", "start": i * 2.0, "end": i * 2.0 + 1.5} for i in range(60)]
    reply_text = ('[{"title": "Hook", "startTime": 9.7, "endTime": 70.2, "reason": "strong start", "score": 9},'
                  ' {"title": "Overlap", "startTime": 20, "endTime": 40, "reason": "inside the first", "score": 5},'
                  ' {"title": "Later", "startTime": 80, "endTime": 100, "reason": "ok", "score": 7},'
                  ' {"title": "Broken", "startTime": "soon", "endTime": 5}]')  # fmt: skip
    ollama.routes["/api/chat"] = (200, {"message": {"content": reply_text}})
    body = {"transcript": "", "words": words, "provider": "ollama", "model": "llama3", "base_url": ollama.url, "target_duration": 60}
    reply = service.post("/ai/create-clip", body)
    assert reply.status == 200
    assert reply.json() == {"clips": [
        {"title": "Hook", "startTime": 10.0, "endTime": 71.5, "reason": "strong start"},
        {"title": "Later", "startTime": 80.0, "endTime": 99.5, "reason": "ok"},
    ]}  # fmt: skip


def test_ollama_models(service, ollama):
    ollama.routes["/api/tags"] = (200, {"models": [{"name": "llama3:latest"}, {"name": "qwen2:7b"}]})
    assert service.get("/ai/ollama-models").json() == {"models": ["llama3:latest", "qwen2:7b"]}
    ollama.routes["/api/tags"] = (500, {"error": "broken"})
    failed = service.get("/ai/ollama-models")
    assert failed.status == 502 and "broken" in failed.json()["detail"]


def test_a_taken_port_is_reported(service):
    env = {"QUILLORA_SERVICE_PORT": str(service.port), "PATH": "/usr/bin:/bin", "QUILLORA_SERVICE_SECRET": SECRET}
    done = subprocess.run([sys.executable, str(SERVICE)], env=env, capture_output=True, text=True, timeout=30)
    assert done.returncode != 0
    assert f"Port {service.port} on 127.0.0.1 is already in use" in done.stderr


def test_model_replies_are_read_leniently():
    from quillora_backend.ai_tasks import extract_json

    assert extract_json('Here: {"clips": []} hope it helps') == {"clips": []}
    assert extract_json("```json\n[1, 2]\n```") == [1, 2]
    assert extract_json("[not json] then [3]") == [3]
    with pytest.raises(Exception, match="no JSON"):
        extract_json("I cannot help with that.")


# Export routes, mounted behind the same guard -----------------------------------------------


def test_export_is_mounted_behind_the_guard(service, tmp_path):
    progress = service.get("/export/progress", headers={"Origin": APP_ORIGIN})
    assert progress.status == 200 and progress.json()["running"] is False
    assert progress.headers["access-control-allow-origin"] == APP_ORIGIN
    invalid = service.post("/export", {"input_path": str(tmp_path / "in.mp4"), "output_path": str(tmp_path / "out.mp4")})
    assert invalid.status == 400 and "keep_segments" in invalid.json()["detail"]
    assert service.post("/export", b"{}", headers={"Content-Type": "text/plain"}).status == 415
    assert service.get("/export/progress", host="evil.example").status == 403


def test_timeline_export_is_mounted_behind_the_guard(service, video, tmp_path):
    body = {"input_path": str(video), "output_path": str(tmp_path / "talk.edl"), "format": "edl",
            "keep_segments": [{"start": 0.5, "end": 1.5}, {"start": 2, "end": 3}]}  # fmt: skip
    service.grant("save", tmp_path / "talk.edl")
    reply = service.post("/export/timeline", body)
    assert reply.status == 200
    assert reply.json() == {"output_path": str(tmp_path / "talk.edl"), "format": "edl", "clips": 2, "duration": 2.0}
    assert (tmp_path / "talk.edl").read_text().startswith("TITLE: clip (edited)\nFCM: NON-DROP FRAME")
    assert service.post("/export/timeline", {**body, "format": "aaf"}).status == 400
    missing = service.post("/export/timeline", {**body, "input_path": str(tmp_path / "none.mp4")})
    assert missing.status == 404 and missing.json()["detail"].startswith("input_path: file not found")
    assert service.post("/export/timeline", body, host="evil.example").status == 403


def test_the_service_removes_renders_left_unfinished_when_it_starts(tmp_path):
    """A render writes beside its target under a temporary name; when the service stopped in
    the middle (killed), its next start removes that file, and only that file."""
    state = tmp_path / "state"
    journal = UnfinishedOutputs(state / "com.quillora.app" / "unfinished-outputs")
    ended = subprocess.run([sys.executable, "-c", "import os; print(os.getpid())"], capture_output=True, text=True)
    dead_pid = int(ended.stdout)
    left, running, look_alike = (tmp_path / f".{name}.0123456789ab.partial.mp4" for name in ("left", "running", "alike"))
    for path in (left, running, look_alike):
        path.write_bytes(b"half a render")
    journal.folder.mkdir(parents=True)
    (journal.folder / "dead.json").write_text(json.dumps({"pid": dead_pid, "started": "1", "path": str(left)}))
    (journal.folder / "odd.json").write_text(json.dumps({"pid": dead_pid, "started": "1", "path": str(tmp_path / "talk.mp4")}))
    (tmp_path / "talk.mp4").write_bytes(b"a user's file")
    with journal.entry(running):  # a render of a process that still runs (this one)
        service = Service(free_port(), {"XDG_STATE_HOME": str(state)})
        service.stop()
        assert running.exists()
        assert len(list(journal.folder.iterdir())) == 1  # its record stays
    assert not left.exists() and look_alike.exists() and (tmp_path / "talk.mp4").exists()
    assert list(journal.folder.iterdir()) == []
