"""Writing outputs under a temporary name beside the target and renaming on success."""

from __future__ import annotations

import os
import secrets
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path

from .errors import ProcessingError


def check_output_path(output: str | Path, *inputs: str | Path) -> Path:
    """The output path, refused when its folder is missing or when it names an input."""
    out = Path(output)
    if not str(output):
        raise ProcessingError("No output path was given")
    if not out.is_absolute():
        out = Path.cwd() / out
    if not out.parent.is_dir():
        raise ProcessingError(f"The output folder does not exist: {out.parent}")
    if out.is_dir():
        raise ProcessingError(f"The output path is a folder: {out}")
    for source in inputs:
        if _same_file(out, Path(source)):
            raise ProcessingError(f"The output would overwrite the input file: {out}")
    return out


def _same_file(a: Path, b: Path) -> bool:
    try:
        return a.exists() and b.exists() and os.path.samefile(a, b)
    except OSError:
        return False


@contextmanager
def atomic_output(output: Path) -> Iterator[Path]:
    """Yield a temporary path beside `output`; rename it to `output` when the block succeeds.

    The temporary name keeps the output's extension so tools that choose a container from
    the name still see it. On failure the temporary file is removed and `output` is untouched.
    """
    # The file is not created here, so the tool that writes it gives it the usual
    # permissions (mkstemp would make it private to the user).
    tmp = output.with_name(f".{output.stem}.{secrets.token_hex(6)}.partial{output.suffix}")
    try:
        yield tmp
        os.replace(tmp, output)
    except BaseException:
        tmp.unlink(missing_ok=True)
        raise


def write_text_atomic(output: Path, text: str) -> None:
    with atomic_output(output) as tmp:
        with open(tmp, "x", encoding="utf-8", newline="") as handle:
            handle.write(text)
