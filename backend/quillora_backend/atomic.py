"""Writing outputs under a temporary name beside the target and renaming on success.

Long renders are also entered in a journal of unfinished outputs while they run, so that
the temporary file of a render whose process died (killed, crashed, power lost) is removed
the next time the service starts: nothing else would know where to look for it.
"""

from __future__ import annotations

import json
import os
import re
import secrets
from collections.abc import Iterator
from contextlib import contextmanager, nullcontext
from pathlib import Path

from .errors import InvalidInput

_TEMPORARY_NAME = re.compile(r"^\..*\.[0-9a-f]{12}\.partial(\.[^./]*)?$")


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
    temporary file is recorded while the block runs.
    """
    # The file is not created here, so the tool that writes it gives it the usual
    # permissions (mkstemp would make it private to the user).
    tmp = temporary_name(output)
    try:
        with journal.entry(tmp) if journal is not None else nullcontext():
            yield tmp
            os.replace(tmp, output)
    except BaseException:
        tmp.unlink(missing_ok=True)
        raise


def write_text_atomic(output: Path, text: str) -> None:
    with atomic_output(output) as tmp:
        with open(tmp, "x", encoding="utf-8", newline="") as handle:
            handle.write(text)
