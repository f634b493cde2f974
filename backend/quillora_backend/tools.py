"""Running ffmpeg and ffprobe as child processes with argument lists."""

from __future__ import annotations

import contextvars
import functools
import json
import os
import resource
import subprocess
import threading
import time
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from pathlib import Path
from typing import Any

from .errors import Cancelled, InvalidInput, ProcessingError

# Lines of a tool's standard error kept in an error message: enough for ffmpeg's own
# explanation, which comes last, without burying it under a long log.
STDERR_TAIL_LINES = 30

# The longest recording any job works on. Durations are taken from headers, which a damaged or
# hostile file can set to anything (12,919,261,626 s has been seen): every length derived from
# one is capped here.
MAX_MEDIA_SECONDS = 24 * 3600

# Every child gets a ceiling on its address space, so a file that drives a tool into endless
# allocation (a playlist that names itself took ffprobe to 20 GB in 50 s) fails with ENOMEM
# instead of taking the machine's memory. ffprobe reads headers (about 75 MB resident on a 4K
# file). ffmpeg's largest need is a 4K H.264 encode: measured on 15 cores at 4.7 GB of address
# space (2.3 GB with 2 encoder threads; some 110 MB per thread more, and x264 starts 1.5 per
# core), so the ceiling grows with the cores.
PROBE_MEMORY_BYTES = 1 << 30
TOOL_MEMORY_BYTES = max(8 << 30, (5 << 29) + (os.cpu_count() or 1) * (192 << 20))
# How long a reading of headers may take; a healthy one takes well under a second.
PROBE_TIMEOUT_S = 60.0
# How often a running tool is looked at for a cancel or its deadline.
POLL_S = 0.2

# Demuxers a user's file is never opened with: playlists and manifests that open other files
# or addresses (hls, dash, concat, imf), pictures or sound made from a small text (sbg; tty,
# which takes any text file for a video of its characters), and the inputs that are devices,
# filter graphs or the network rather than files.
BLOCKED_DEMUXERS = frozenset({
    "hls", "dash", "concat", "imf", "webm_dash_manifest", "sbg", "tty", "lavfi", "sdp", "rtp", "rtsp",
    "alsa", "fbdev", "iec61883", "jack", "kmsgrab", "libcdio", "libdc1394", "openal", "oss", "pulse",
    "video4linux2,v4l2", "x11grab",
})  # fmt: skip

# The cancel flag of the job running on this thread: the service sets it when the client goes
# away, and a running tool is then killed (see `cancellable`).
_CANCEL: contextvars.ContextVar[threading.Event | None] = contextvars.ContextVar("quillora_cancel", default=None)


class ToolError(ProcessingError):
    """ffmpeg or ffprobe ended unsuccessfully; `stderr` holds what it said."""

    def __init__(self, message: str, stderr: str = "") -> None:
        super().__init__(message)
        self.stderr = stderr


def stderr_tail(text: str, lines: int = STDERR_TAIL_LINES) -> str:
    kept = [line for line in text.strip().splitlines() if line.strip()]
    return "\n".join(kept[-lines:])


class UnreadableMedia(ToolError, InvalidInput):
    """ffprobe could not read a file as media (or gave up on it within its limits): the
    caller's file is at fault, so it is answered as invalid input."""

    # ffprobe's last words are kept this short: a refusal by the demuxer list repeats the list.
    DETAIL_CHARS = 200

    def __init__(self, path: str | Path, reason: str, stderr: str = "") -> None:
        ProcessingError.__init__(
            self, f"{path} is not a media file Quillora can read (reading its media information failed: {reason})"
        )
        self.stderr = stderr
        self.field = None


@contextmanager
def cancellable(cancel: threading.Event) -> Iterator[None]:
    """Within the block, tools run on this thread are killed once `cancel` is set."""
    token = _CANCEL.set(cancel)
    try:
        yield
    finally:
        _CANCEL.reset(token)


def cancel_flag() -> threading.Event | None:
    return _CANCEL.get()


def limits(memory_bytes: int) -> Callable[[], None]:
    """What a child runs before its program: the address-space ceiling (see TOOL_MEMORY_BYTES)."""
    return functools.partial(resource.setrlimit, resource.RLIMIT_AS, (memory_bytes, memory_bytes))


def spawn(argv: list[str], *, memory_bytes: int = TOOL_MEMORY_BYTES, **options: Any) -> subprocess.Popen:
    """Start a tool with standard input closed and its memory ceiling."""
    try:
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, preexec_fn=limits(memory_bytes), **options)
    except FileNotFoundError as exc:
        raise ProcessingError(f"{argv[0]} is not installed or not on the PATH") from exc
    except OSError as exc:
        raise ProcessingError(f"Could not start {argv[0]}: {exc}") from exc


def tool_timeout(media_seconds: float) -> float:
    """How long a pass over `media_seconds` of media may take: decoding sound runs far faster
    than real time, so a pass that takes half the media's length is stuck or fed a lie."""
    return 60.0 + min(max(media_seconds, 0.0), MAX_MEDIA_SECONDS) / 2


def run_tool(
    argv: list[str],
    *,
    what: str,
    cwd: str | Path | None = None,
    capture_stdout: bool = True,
    timeout: float | None = None,
    memory_bytes: int = TOOL_MEMORY_BYTES,
) -> subprocess.CompletedProcess[bytes]:
    """Run a tool with `-nostdin`-style isolation and raise ToolError when it fails.

    `what` names the job for the message ("ffmpeg export"). Standard input is closed so a
    tool can never wait for the terminal. A tool still running after `timeout` seconds (by
    default what a pass over the longest recording may take) is killed (ToolError), and so is
    one whose job is cancelled (`cancellable`: Cancelled).
    """
    timeout = tool_timeout(MAX_MEDIA_SECONDS) if timeout is None else timeout
    process = spawn(argv, memory_bytes=memory_bytes, cwd=cwd, stderr=subprocess.PIPE,
                    stdout=subprocess.PIPE if capture_stdout else subprocess.DEVNULL)  # fmt: skip
    cancel = cancel_flag()
    deadline = time.monotonic() + timeout
    with process:
        while True:
            try:
                stdout, stderr_bytes = process.communicate(timeout=POLL_S)
                break
            except subprocess.TimeoutExpired:
                stopped = cancel is not None and cancel.is_set()
                if stopped or time.monotonic() > deadline:
                    process.kill()
                    _, stderr_bytes = process.communicate()
                    if stopped:
                        raise Cancelled(f"{what} was cancelled") from None
                    stderr = stderr_bytes.decode("utf-8", errors="replace")
                    raise ToolError(f"{what} failed: it took longer than {timeout:.0f} s and was stopped", stderr) from None
    done = subprocess.CompletedProcess(argv, process.returncode, stdout, stderr_bytes)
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


@functools.cache
def allowed_demuxers() -> str:
    """The demuxers of this ffmpeg a user's file may be opened with, as ffmpeg's
    `-format_whitelist` takes them: every one it has but BLOCKED_DEMUXERS."""
    done = run_tool(["ffprobe", "-v", "quiet", "-demuxers"], what="Listing ffmpeg's demuxers", timeout=PROBE_TIMEOUT_S)
    names = []
    for line in done.stdout.decode("utf-8", errors="replace").splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("D", "DE") and parts[1] not in BLOCKED_DEMUXERS:
            names.append(parts[1])
    if not names:
        raise ProcessingError("ffprobe listed no demuxers")
    return ",".join(names)


def input_options() -> list[str]:
    """Options for opening a user's media file: as a local file only, through a demuxer that
    cannot open other files or addresses (see BLOCKED_DEMUXERS)."""
    return ["-protocol_whitelist", "file", "-format_whitelist", allowed_demuxers()]


def input_args(path: str | Path) -> list[str]:
    """ffmpeg's input arguments for a user's media file (see `input_options`)."""
    return [*input_options(), "-i", local_url(path)]


def ffprobe_json(path: str | Path) -> dict[str, Any]:
    """The format and stream description of a media file, as ffprobe reports it; a file it
    cannot read within its limits is `UnreadableMedia`."""
    argv = ["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", *input_options()]
    try:
        done = run_tool([*argv, local_url(path)], what=f"Reading media information of {path}",
                        timeout=PROBE_TIMEOUT_S, memory_bytes=PROBE_MEMORY_BYTES)  # fmt: skip
    except ToolError as exc:
        said = stderr_tail(exc.stderr, lines=1)
        reason = said[-UnreadableMedia.DETAIL_CHARS :] if said else str(exc).rsplit(": ", 1)[-1]
        raise UnreadableMedia(path, reason, exc.stderr) from exc
    try:
        return json.loads(done.stdout.decode("utf-8", errors="replace"))
    except json.JSONDecodeError as exc:
        raise UnreadableMedia(path, f"unreadable output ({exc})") from exc
