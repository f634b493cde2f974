"""Outputs written under a temporary name: nothing half-written, nothing left behind."""

import fcntl
import os
import random
import signal
import subprocess
import sys
import time

import pytest
from conftest import BACKEND
from quillora_backend.atomic import atomic_output, is_temporary_name_of, write_text_atomic

TARGET = "talk.mp4"


@pytest.mark.parametrize(
    "name, is_its_own",
    [(".talk.0123456789ab.partial.mp4", True), (".talk.0123456789ab.partial.mkv", False),
     (".talk.0123456789a.partial.mp4", False), (".talk.0123456789abc.partial.mp4", False),
     (".other.0123456789ab.partial.mp4", False), ("talk.0123456789ab.partial.mp4", False),
     (".talk.0123456789AB.partial.mp4", False), (TARGET, False)],
)  # fmt: skip
def test_temporary_names_of_a_target(tmp_path, name, is_its_own):
    assert is_temporary_name_of(tmp_path / name, tmp_path / TARGET) is is_its_own


def test_the_next_write_removes_what_killed_writers_left_and_nothing_else(tmp_path):
    target = tmp_path / TARGET
    abandoned = [tmp_path / f".talk.{n}.partial.mp4" for n in ("0123456789ab", "ba9876543210")]
    kept = [tmp_path / ".other.0123456789ab.partial.mp4", tmp_path / ".talk.0123456789ab.partial.mkv"]
    for path in abandoned + kept:
        path.write_bytes(b"half")
    (tmp_path / ".talk.00000000000f.partial.mp4").mkdir()
    in_use = tmp_path / ".talk.aaaaaaaaaaaa.partial.mp4"
    in_use.write_bytes(b"being written")
    with open(in_use, "rb") as held:  # another writer, still running
        fcntl.flock(held, fcntl.LOCK_EX)
        write_text_atomic(target, "new")
    assert target.read_text() == "new"
    assert not any(path.exists() for path in abandoned)
    assert all(path.exists() for path in [*kept, in_use, tmp_path / ".talk.00000000000f.partial.mp4"])


def test_a_failed_block_removes_its_temporary_file_and_keeps_the_target(tmp_path):
    target = tmp_path / TARGET
    target.write_bytes(b"old")
    with pytest.raises(RuntimeError), atomic_output(target) as tmp:
        tmp.write_bytes(b"new, half")
        raise RuntimeError("the tool failed")
    assert [p.name for p in tmp_path.iterdir()] == [TARGET] and target.read_bytes() == b"old"


WRITER = f"""
import sys
sys.path.insert(0, {str(BACKEND)!r})
from quillora_backend.atomic import write_text_atomic
print("ready", flush=True)
n = 0
while True:
    write_text_atomic(Path(sys.argv[1]), chr(97 + n % 26) * int(sys.argv[2]))
    n += 1
"""


def test_sigkill_while_writing_leaves_a_whole_file(tmp_path):
    """Kills a writer at random moments while it replaces a 4 MB file."""
    size, kills = 4 * 1024 * 1024, 8
    target = tmp_path / "subtitles.srt"
    target.write_text("z" * size)
    seed = random.randrange(1 << 30)
    rng = random.Random(seed)
    for _ in range(kills):
        writer = subprocess.Popen([sys.executable, "-c", WRITER, str(target), str(size)], stdout=subprocess.PIPE)
        assert writer.stdout.readline() == b"ready\n"
        time.sleep(rng.uniform(0.001, 0.15))
        os.kill(writer.pid, signal.SIGKILL)
        writer.wait()
        writer.stdout.close()
        text = target.read_text()
        assert len(text) == size and text == text[0] * size, f"seed {seed}"
        assert len([p for p in tmp_path.iterdir() if p != target]) <= 1, "leftovers pile up"
    write_text_atomic(target, "done")
    assert [p.name for p in tmp_path.iterdir()] == [target.name]
