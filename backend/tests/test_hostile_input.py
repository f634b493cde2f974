"""Hostile files and requests: a file that claims a huge length, a playlist that names itself,
bodies that break the JSON reader. Each is refused as the caller's fault or bounded by what the
file really holds; no tool runs unbounded in time, memory or disk, or on for a client that left."""

import fcntl
import json
import os
import resource
import socket
import struct
import subprocess
import sys
import threading
import time
import wave
from io import BytesIO
from pathlib import Path
from urllib.parse import quote

import pytest
from conftest import ffmpeg, run_script
from quillora_backend import tools
from quillora_backend.atomic import remove_abandoned_work_folders, work_folder
from quillora_backend.errors import Cancelled
from quillora_backend.media_info import get_video_info
from quillora_backend.service.limits import REPEATS_PER_WINDOW
from quillora_backend.tools import MAX_MEDIA_SECONDS, ToolError, cancellable, run_tool
from quillora_backend.waveform import MAX_FILE_BYTES
from service_client import SECRET, SECRET_HEADER, Service, free_port

UNREADABLE = "is not a media file Quillora can read"
FORGED_SECONDS = 12_919_261_626


def self_naming_playlist(folder: Path) -> Path:
    playlist = folder / "loop.m3u8"
    playlist.write_text(f"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n{playlist.name}\n")
    return playlist


def forged_webm(folder: Path) -> Path:
    """Two seconds of picture and no sound, whose header claims FORGED_SECONDS."""
    path = folder / "forged.webm"
    ffmpeg("-f", "lavfi", "-i", "color=c=blue:s=64x36:r=5:d=2", "-c:v", "libvpx-vp9", str(path))
    data = bytearray(path.read_bytes())
    at = data.find(b"\x44\x89\x88")  # the segment's Duration element, an 8-byte float in ms
    assert at > 0
    data[at + 3 : at + 11] = struct.pack(">d", FORGED_SECONDS * 1000.0)
    path.write_bytes(bytes(data))
    return path


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("hostile")
    (folder / "notes.txt").write_text("not a recording\n" * 100)  # ffmpeg's tty demuxer would take it
    return {"playlist": self_naming_playlist(folder), "forged": forged_webm(folder), "text": folder / "notes.txt",
            "folder": folder}  # fmt: skip


@pytest.fixture(scope="module")
def cache_home(tmp_path_factory):
    return tmp_path_factory.mktemp("cache")


@pytest.fixture(scope="module")
def service(cache_home):
    running = Service(free_port(), {"XDG_CACHE_HOME": str(cache_home)})
    yield running
    running.stop()


def q(path) -> str:
    return quote(str(path), safe="")


def media_requests(path: Path, folder: Path) -> list[tuple[str, str, dict | None, str]]:
    """(method, route, body, field) for every route that opens a media file."""
    return [
        ("GET", f"/audio/waveform?path={q(path)}", None, ""),
        ("POST", "/audio/detect-silence", {"input_path": str(path), "min_silence_ms": 300, "silence_db": -35}, ""),
        ("POST", "/transcribe/segment", {"file_path": str(path), "start": 0, "end": 1, "model": "pocketsphinx"}, ""),
        ("POST", "/export", {"input_path": str(path), "output_path": str(folder / "out.mp4"),
                             "keep_segments": [{"start": 0, "end": 1}], "format": "mp4"}, "input_path"),
        ("POST", "/export/timeline", {"input_path": str(path), "output_path": str(folder / "out.mlt"),
                                      "keep_segments": [{"start": 0, "end": 1}], "format": "mlt"}, "input_path"),
    ]  # fmt: skip


@pytest.mark.parametrize("kind", ["playlist", "text"])
def test_a_file_that_is_no_media_is_refused_by_every_route_and_script(service, files, kind):
    path = files[kind]
    service.grant("save", files["folder"] / "out.mp4", files["folder"] / "out.mlt")
    for method, route, body, field in media_requests(path, files["folder"]):
        reply = service.request(method, route, body)
        detail = reply.json()["detail"]
        assert reply.status == 400 and UNREADABLE in detail and detail.startswith(field), (route, reply)
    assert UNREADABLE in run_script("video_editor.py", "get_video_info", str(path)).error()
    assert UNREADABLE in run_script("transcribe.py", str(path), "pocketsphinx").error()
    assert service.get("/health").status == 200


def test_hostile_files_get_no_further_than_local_files_and_allowed_demuxers(files, tmp_path):
    # A playlist naming another local file, and a concat list: neither demuxer is allowed.
    ffmpeg("-f", "lavfi", "-i", "sine=duration=1", str(tmp_path / "real.wav"))
    (tmp_path / "other.m3u8").write_text("#EXTM3U\n#EXTINF:1,\nreal.wav\n#EXT-X-ENDLIST\n")
    (tmp_path / "list.txt").write_text("ffconcat version 1.0\nfile real.wav\n")
    for name in ("other.m3u8", "list.txt"):
        with pytest.raises(ToolError, match=UNREADABLE):
            get_video_info(tmp_path / name)
    assert "hls" not in tools.allowed_demuxers().split(",") and "wav" in tools.allowed_demuxers().split(",")


def test_a_forged_duration_is_capped_and_the_waveform_holds_only_the_real_picture(service, files, cache_home):
    assert get_video_info(files["forged"])["duration"] == MAX_MEDIA_SECONDS
    reply = service.get(f"/audio/waveform?path={q(files['forged'])}")
    assert reply.status == 200
    with wave.open(BytesIO(reply.body)) as wav:
        seconds = wav.getnframes() / wav.getframerate()
    assert seconds == pytest.approx(2.0, abs=0.25)
    cached = sum(f.stat().st_size for f in cache_home.rglob("*") if f.is_file())
    assert cached < MAX_FILE_BYTES


def test_every_tool_run_is_bounded_in_time_and_memory_and_stops_when_cancelled():
    with pytest.raises(ToolError, match="took longer than 0 s and was stopped"):
        run_tool(["sleep", "30"], what="Sleeping", timeout=0.3)
    hog = [sys.executable, "-c", "bytearray(1 << 31)"]
    with pytest.raises(ToolError, match="MemoryError"):
        run_tool(hog, what="Allocating", memory_bytes=1 << 30)
    cancel = threading.Event()
    threading.Timer(0.3, cancel.set).start()
    with cancellable(cancel), pytest.raises(Cancelled, match="Sleeping was cancelled"):
        run_tool(["sleep", "30"], what="Sleeping")


def ffmpeg_children(pid: int) -> list[int]:
    found = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        for child in (task / "children").read_text().split():
            if Path(f"/proc/{child}/comm").read_text().strip() == "ffmpeg":
                found.append(int(child))
    return found


def wait_for(check, seconds: float = 20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if result := check():
            return result
        time.sleep(0.05)
    return check()


def test_a_client_that_goes_away_stops_the_tool_working_for_it(service, tmp_path):
    # Two hours of silence: some seconds of work for silencedetect.
    long = tmp_path / "long.flac"
    ffmpeg("-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "7200", "-c:a", "flac", str(long))
    body = json.dumps({"input_path": str(long), "min_silence_ms": 300, "silence_db": -35}).encode()
    client = socket.create_connection(("127.0.0.1", service.port))
    client.sendall(
        f"POST /audio/detect-silence HTTP/1.1\r\nHost: 127.0.0.1:{service.port}\r\n{SECRET_HEADER}: {SECRET}\r\n"
        f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n".encode() + body
    )
    assert wait_for(lambda: ffmpeg_children(service.process.pid)), "the detection never started"
    client.close()
    assert wait_for(lambda: not ffmpeg_children(service.process.pid)), "ffmpeg worked on for a client that left"
    assert service.get("/health").status == 200


NESTED = b"[" * 100_000 + b"]" * 100_000


@pytest.mark.parametrize(
    "route, body, field",
    [(route, NESTED, "body") for route in ("/audio/detect-silence", "/transcribe/segment", "/export",
                                            "/export/timeline", "/ai/filler-removal", "/ai/create-clip")]
    + [("/export/timeline", {"format": []}, "format"), ("/export/timeline", {"format": {}}, "format"),
       ("/transcribe/segment", {"file_path": "/x.wav", "start": 0, "end": 1e308}, "end")],
)  # fmt: skip
def test_requests_that_broke_the_service_are_refused_naming_the_field(service, route, body, field):
    data = body if isinstance(body, bytes) else json.dumps(body).encode()
    reply = service.post(route, data, headers={"Content-Type": "application/json"})
    key = "error" if route.startswith("/ai/") else "detail"
    assert reply.status == 400 and reply.json()[key].startswith(f"{field}:"), reply


def test_work_folders_of_killed_jobs_are_removed_and_those_in_use_kept(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    monkeypatch.setattr("tempfile.tempdir", None)
    # A job killed while it worked: its process held the lock, and it died with the process.
    killed = subprocess.run(
        [sys.executable, "-c", "import os, sys; from quillora_backend.atomic import work_folder\n"
         "with work_folder('quillora-export-') as f: (f / 'render.0.graph').write_text('x'); print(f, flush=True);"
         " os.kill(os.getpid(), 9)"],
        capture_output=True, text=True, env={**os.environ, "PYTHONPATH": str(Path(__file__).parents[1])},
    )  # fmt: skip
    left = Path(killed.stdout.strip())
    assert left.is_dir() and left.parent == tmp_path
    other = tmp_path / "quillora-export-someone-else"
    other.mkdir()
    held = os.open(other / ".in-use", os.O_RDWR | os.O_CREAT)
    fcntl.flock(held, fcntl.LOCK_EX)  # a running job's lock
    unrelated = tmp_path / "unrelated"
    unrelated.mkdir()
    try:
        with work_folder("quillora-speech-") as running:
            assert remove_abandoned_work_folders() == [left]
            assert running.is_dir()
    finally:
        os.close(held)
    assert not running.exists() and other.is_dir() and unrelated.is_dir()


def test_connections_without_the_secret_cannot_wear_the_service_down(tmp_path):
    # The default soft limit of 1,024 descriptors, as a desktop session has it; the hard limit
    # above it, as Linux has it.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    held = []
    running = Service(free_port(), {"XDG_CACHE_HOME": str(tmp_path)},
                      preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (1024, hard)))  # fmt: skip
    try:
        for n in range(1100):
            connection = socket.create_connection(("127.0.0.1", running.port))
            if n % 2:  # half start a request and never finish it, half send nothing
                connection.sendall(b"GET /health HTTP/1.1\r\n")
            held.append(connection)
        assert running.get("/health").status == 200
        for _ in range(20):
            with socket.create_connection(("127.0.0.1", running.port)) as garbage:
                garbage.sendall(b"\x16\x03\x01 not http\r\n\r\n")
                garbage.recv(100)
        assert running.get("/health").status == 200
    finally:
        for connection in held:
            connection.close()
        log = running.stop()
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    assert "Traceback" not in log and "out of system resource" not in log, log[-2000:]
    assert 1 <= log.count("Refused a malformed request") <= REPEATS_PER_WINDOW, log[-2000:]
