"""Shared fixtures: the scripts run as child processes, and small media made with ffmpeg/flite."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path

import pytest

BACKEND = Path(__file__).resolve().parents[1]
ROOT = BACKEND.parent
sys.path.insert(0, str(BACKEND))


@dataclass
class Run:
    status: int
    stdout: str
    stderr: str

    def json(self):
        assert self.status == 0, f"exit {self.status}: {self.stderr}"
        return json.loads(self.stdout)

    def error(self) -> str:
        assert self.status != 0, f"expected a failure, got: {self.stdout}"
        assert self.stdout.strip() == "", "a failing script must print no result"
        return self.stderr


def run_script(
    script: str, *args: str, cwd: Path | None = None, env: dict | None = None, stdin: str | None = None
) -> Run:
    """Runs a script as the host does: standard input empty unless `stdin` is given."""
    path = ROOT / script if script == "transcribe.py" else BACKEND / script
    done = subprocess.run(
        [sys.executable, str(path), *args],
        capture_output=True,
        text=True,
        cwd=cwd or "/",
        env=env,
        **({"stdin": subprocess.DEVNULL} if stdin is None else {"input": stdin}),
        timeout=300,
    )
    return Run(done.returncode, done.stdout, done.stderr)


@pytest.fixture(scope="session", autouse=True)
def private_state(tmp_path_factory) -> Path:
    """Per-user state (the journal of unfinished renders) in a folder of the test run's own;
    the scripts and services the tests start inherit it."""
    folder = tmp_path_factory.mktemp("state")
    saved = os.environ.get("XDG_STATE_HOME")
    os.environ["XDG_STATE_HOME"] = str(folder)
    yield folder
    if saved is None:
        del os.environ["XDG_STATE_HOME"]
    else:
        os.environ["XDG_STATE_HOME"] = saved


@pytest.fixture
def script() -> Callable[..., Run]:
    return run_script


def ffmpeg(*args: str) -> None:
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def probe(path: Path) -> dict:
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", str(path)],
        capture_output=True, text=True, check=True,
    ).stdout  # fmt: skip
    return json.loads(out)


def duration(path: Path) -> float:
    return float(probe(path)["format"]["duration"])


def flite(text: str, target: Path) -> Path:
    subprocess.run(["flite", "-voice", "slt", "-t", text, "-o", str(target)], check=True)
    return target


@pytest.fixture(scope="session")
def media(tmp_path_factory) -> Path:
    return tmp_path_factory.mktemp("media")


def recording(path: Path, seconds: float, keyframe_every: int = 25) -> Path:
    """A 320x240 25 fps test pattern with a 440 Hz tone, H.264 and AAC."""
    ffmpeg("-f", "lavfi", "-i", f"testsrc2=size=320x240:rate=25:duration={seconds}",
           "-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}",
           "-c:v", "libx264", "-preset", "ultrafast", "-g", str(keyframe_every), "-c:a", "aac", "-shortest",
           str(path))  # fmt: skip
    return path


@pytest.fixture(scope="session")
def video(media: Path) -> Path:
    """4 s with a key frame every second."""
    return recording(media / "clip.mp4", 4)


@pytest.fixture(scope="session")
def intra_video(media: Path) -> Path:
    """Every frame a keyframe, so stream-copy cuts fall exactly where asked."""
    path = media / "intra.mkv"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4",
           "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
           "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest", str(path))  # fmt: skip
    return path


@pytest.fixture(scope="session")
def tone(media: Path) -> Path:
    path = media / "tone.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=3", str(path))
    return path


SENTENCE_ONE = "The quick brown fox jumps over the lazy dog."
SENTENCE_TWO = "Please bring these things with her from the store."


@pytest.fixture(scope="session")
def speech(media: Path) -> Path:
    """Two spoken sentences with one second of silence between them, at 16 kHz."""
    one, two = flite(SENTENCE_ONE, media / "one.wav"), flite(SENTENCE_TWO, media / "two.wav")
    path = media / "speech.wav"
    ffmpeg("-i", str(one), "-i", str(two), "-filter_complex",
           "[0:a]apad=pad_dur=1[a];[a][1:a]concat=n=2:v=0:a=1,aresample=16000", str(path))  # fmt: skip
    return path
