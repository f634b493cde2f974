"""Writing outputs under a temporary name beside the target and renaming on success.

Long renders are also entered in a journal of unfinished outputs while they run, so that
the temporary file of a render whose process died (killed, crashed, power lost) is removed
the next time the service starts: nothing else would know where to look for it.

Every writer also holds a lock (flock) on its temporary file until the block ends. The kernel
drops the lock when the process dies, however it dies, so the next write to the same target
removes the temporary files whose lock it can take: those nobody is writing any more.
"""

from __future__ import annotations

import fcntl
import json
import os
import re
import secrets
import shutil
import stat
import tempfile
import time
from collections.abc import Iterator
from contextlib import contextmanager, nullcontext
from pathlib import Path

from .errors import InvalidInput, ProcessingError

_TEMPORARY_NAME = re.compile(r"^\..*\.[0-9a-f]{12}\.partial(\.[^./]*)?$")
# A sweep may remove a new temporary file in the moment between its creation and its lock;
# the writer notices and makes another. More than a few rounds means something else is wrong.
_CREATE_ATTEMPTS = 4
# Work folders in the temporary directory, by the prefix of their names, and the file whose
# lock says one is in use.
WORK_FOLDER_PREFIXES = ("quillora-export-", "quillora-speech-", "quillora-clean-")
_WORK_LOCK = ".in-use"
# A work folder without its lock file is either being made this moment or was left by a
# version that made none; only the second kind is this old.
_UNLOCKED_FOLDER_AGE_S = 3600


def check_output_path(output: str | Path, *inputs: str | Path) -> Path:
    """The output path, refused when its folder is missing or when it names an input."""
    out = Path(output)
    if not str(output):
        raise InvalidInput("No output path was given")
    if not out.is_absolute():
        out = Path.cwd() / out
    if not out.parent.is_dir():
        raise InvalidInput(f"The output folder does not exist: {out.parent}")
    if out.is_dir():
        raise InvalidInput(f"The output path is a folder: {out}")
    for source in inputs:
        if _same_file(out, Path(source)):
            raise InvalidInput(f"The output would overwrite the input file: {out}")
    return out


def _same_file(a: Path, b: Path) -> bool:
    try:
        return a.exists() and b.exists() and os.path.samefile(a, b)
    except OSError:
        return False


def temporary_name(output: Path) -> Path:
    """A hidden name beside `output` that keeps its extension, so tools that choose a
    container from the name still see it."""
    return output.with_name(f".{output.stem}.{secrets.token_hex(6)}.partial{output.suffix}")


def is_temporary_name(path: Path) -> bool:
    return bool(_TEMPORARY_NAME.match(path.name))


def is_temporary_name_of(path: Path, output: Path) -> bool:
    """Whether `path` is named like a temporary file of a write to `output`."""
    pattern = re.escape(f".{output.stem}.") + r"[0-9a-f]{12}" + re.escape(f".partial{output.suffix}")
    return path.parent == output.parent and re.fullmatch(pattern, path.name) is not None


def remove_abandoned_temporaries(output: Path) -> list[Path]:
    """Remove the temporary files of earlier writes to `output` that nobody holds locked any
    more (their writers were killed); returns them. Anything that fails is left alone."""
    removed: list[Path] = []
    try:
        candidates = [path for path in output.parent.iterdir() if is_temporary_name_of(path, output)]
    except OSError:
        return removed
    for candidate in candidates:
        try:
            fd = os.open(candidate, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:
            continue
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held, named = os.fstat(fd), os.lstat(candidate)
            # Only the file just locked, and only a regular one, is removed under that name.
            if stat.S_ISREG(named.st_mode) and (held.st_dev, held.st_ino) == (named.st_dev, named.st_ino):
                candidate.unlink()
                removed.append(candidate)
        except OSError:
            pass
        finally:
            os.close(fd)
    return removed


@contextmanager
def _locked_temporary(output: Path) -> Iterator[Path]:
    """Create a temporary file beside `output` and hold the lock on it while the block runs.

    The file is made with the usual permissions (0666 less the umask; mkstemp would make it
    private to the user), and tools write into it in place (ffmpeg's -y truncates it).
    """
    for _ in range(_CREATE_ATTEMPTS):
        tmp = temporary_name(output)
        try:
            fd = os.open(tmp, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        except OSError as exc:
            raise ProcessingError(f"Cannot create a temporary file beside {output}: {exc.strerror}") from exc
        fcntl.flock(fd, fcntl.LOCK_EX)
        if os.fstat(fd).st_nlink > 0:
            break
        os.close(fd)  # removed by a sweep before the lock was taken
    else:
        raise ProcessingError(f"Cannot create a temporary file beside {output}: it keeps being removed")
    try:
        yield tmp
    finally:
        os.close(fd)


class UnfinishedOutputs:
    """The journal of temporary outputs being written: one small record per output, naming
    the writing process (id and start time, so a reused id is not mistaken for it)."""

    def __init__(self, folder: Path) -> None:
        self.folder = folder

    @contextmanager
    def entry(self, temporary: Path) -> Iterator[None]:
        self.folder.mkdir(parents=True, exist_ok=True)
        record = self.folder / f"{os.getpid()}-{secrets.token_hex(6)}.json"
        pid = os.getpid()
        record.write_text(json.dumps({"pid": pid, "started": _process_start(pid), "path": str(temporary)}))
        try:
            yield
        finally:
            record.unlink(missing_ok=True)

    def sweep(self) -> list[Path]:
        """Remove the temporary outputs of processes that have ended; returns them."""
        removed: list[Path] = []
        for record in sorted(self.folder.glob("*.json")) if self.folder.is_dir() else []:
            try:
                data = json.loads(record.read_text())
                pid, started, path = int(data["pid"]), data.get("started"), Path(data["path"])
            except (OSError, ValueError, KeyError, TypeError):
                record.unlink(missing_ok=True)
                continue
            if _process_start(pid) == started and (started is not None or _alive(pid)):
                continue  # still being written
            # Only a file with the temporary pattern is ever removed, whatever a record says.
            if is_temporary_name(path) and path.is_file():
                path.unlink(missing_ok=True)
                removed.append(path)
            record.unlink(missing_ok=True)
        return removed


def _process_start(pid: int) -> str | None:
    """When a process started, in clock ticks since boot (field 22 of /proc/PID/stat)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None


def _alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def unfinished_outputs() -> UnfinishedOutputs:
    """The user's journal, in the per-user state folder."""
    base = os.environ.get("XDG_STATE_HOME") or str(Path.home() / ".local" / "state")
    return UnfinishedOutputs(Path(base) / "com.quillora.app" / "unfinished-outputs")


@contextmanager
def atomic_output(output: Path, journal: UnfinishedOutputs | None = None) -> Iterator[Path]:
    """Yield a temporary path beside `output`; rename it to `output` when the block succeeds.

    On failure the temporary file is removed and `output` is untouched. With a journal, the
    temporary file is recorded while the block runs. Temporary files that killed writers left
    beside `output` are removed first.
    """
    remove_abandoned_temporaries(output)
    with _locked_temporary(output) as tmp:
        try:
            with journal.entry(tmp) if journal is not None else nullcontext():
                yield tmp
                os.replace(tmp, output)
        except BaseException:
            tmp.unlink(missing_ok=True)
            raise


@contextmanager
def work_folder(prefix: str) -> Iterator[Path]:
    """A new folder in the temporary directory for a job's helper files, removed when the
    block ends. A lock on a file in it is held meanwhile, so a folder whose process was killed
    is known by its free lock (see `remove_abandoned_work_folders`)."""
    assert prefix in WORK_FOLDER_PREFIXES
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        fd = os.open(folder / _WORK_LOCK, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            yield folder
        finally:
            os.close(fd)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def remove_abandoned_work_folders(root: Path | None = None) -> list[Path]:
    """Remove this user's work folders in the temporary directory whose process is gone (their
    lock is free); returns them. A folder in use, or anything that fails, is left alone."""
    root = Path(root or tempfile.gettempdir())
    removed: list[Path] = []
    try:
        entries = [e for e in root.iterdir() if e.name.startswith(WORK_FOLDER_PREFIXES)]
    except OSError:
        return removed
    for entry in entries:
        try:
            info = entry.lstat()
            if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.getuid():
                continue
            fd = os.open(entry / _WORK_LOCK, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
        except FileNotFoundError:
            if time.time() - info.st_mtime > _UNLOCKED_FOLDER_AGE_S:
                shutil.rmtree(entry, ignore_errors=True)
                removed.append(entry)
            continue
        except OSError:
            continue
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            continue  # in use
        else:
            shutil.rmtree(entry, ignore_errors=True)
            removed.append(entry)
        finally:
            os.close(fd)
    return removed


def write_text_atomic(output: Path, text: str) -> None:
    with atomic_output(output) as tmp:
        with open(tmp, "w", encoding="utf-8", newline="") as handle:
            handle.write(text)
