"""Running ffmpeg and ffprobe as child processes with argument lists."""

from __future__ import annotations

import json
import subprocess
from pathlib import Path
from typing import Any

from .errors import ProcessingError

# Lines of a tool's standard error kept in an error message: enough for ffmpeg's own
# explanation, which comes last, without burying it under a long log.
STDERR_TAIL_LINES = 30


class ToolError(ProcessingError):
    """ffmpeg or ffprobe ended unsuccessfully; `stderr` holds what it said."""

    def __init__(self, message: str, stderr: str = "") -> None:
        super().__init__(message)
        self.stderr = stderr


def stderr_tail(text: str, lines: int = STDERR_TAIL_LINES) -> str:
    kept = [line for line in text.strip().splitlines() if line.strip()]
    return "\n".join(kept[-lines:])


def run_tool(
    argv: list[str],
    *,
    what: str,
    cwd: str | Path | None = None,
    capture_stdout: bool = True,
) -> subprocess.CompletedProcess[bytes]:
    """Run a tool with `-nostdin`-style isolation and raise ToolError when it fails.

    `what` names the job for the message ("ffmpeg export"). Standard input is closed so a
    tool can never wait for the terminal.
    """
    try:
        done = subprocess.run(
            argv,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE if capture_stdout else subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            cwd=cwd,
            check=False,
        )
    except FileNotFoundError as exc:
        raise ProcessingError(f"{argv[0]} is not installed or not on the PATH") from exc
    except OSError as exc:
        raise ProcessingError(f"Could not start {argv[0]}: {exc}") from exc
    if done.returncode != 0:
        stderr = done.stderr.decode("utf-8", errors="replace")
        detail = stderr_tail(stderr) or f"exit status {done.returncode}"
        raise ToolError(f"{what} failed: {detail}", stderr)
    return done


def ffmpeg_argv(*args: str, loglevel: str = "error") -> list[str]:
    """An ffmpeg command line that never reads the terminal and logs errors only, unless a
    filter's report (silencedetect, loudnorm) is needed from a higher level."""
    return ["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", loglevel, *args]


def local_url(path: str | Path) -> str:
    """A file path as an ffmpeg URL that is always read as a local file.

    Without the prefix, a path such as "http:x.mp4" or "concat:a|b" would be taken for a
    protocol, and a path beginning with "-" for an option.
    """
    return "file:" + str(path)


def ffprobe_json(path: str | Path) -> dict[str, Any]:
    """The format and stream description of a media file, as ffprobe reports it."""
    done = run_tool(
        [
            "ffprobe",
            "-v",
            "error",
            "-print_format",
            "json",
            "-show_format",
            "-show_streams",
            local_url(path),
        ],
        what=f"Reading media information of {path}",
    )
    try:
        return json.loads(done.stdout.decode("utf-8", errors="replace"))
    except json.JSONDecodeError as exc:
        raise ProcessingError(f"ffprobe gave unreadable output for {path}: {exc}") from exc
