"""Progress of a transcription, as lines the host reads from standard error while it runs.

Each line is the prefix and one JSON object: `{"stage": "engine", ...}` once, naming the engine
and model that will produce the words; `{"stage": "download", "done": bytes, "total": bytes}`
while a model is fetched; `{"stage": "transcribe", "done": s, "total": s}` in seconds of audio.
The final answer stays the one JSON document on standard output.
"""

from __future__ import annotations

import json
import sys
import time
from collections.abc import Callable
from typing import Any

PREFIX = "@quillora-progress "
# Reports of the same stage closer together than this are dropped: the editor polls four times
# a second, and a line per recognised segment would only fill the pipe.
MIN_INTERVAL_SECONDS = 0.2

Progress = Callable[[dict[str, Any]], None]


def no_progress(event: dict[str, Any]) -> None:
    """For callers nobody watches (the service)."""


def progress_line(event: dict[str, Any]) -> str:
    return PREFIX + json.dumps(event, ensure_ascii=False, allow_nan=False)


class StderrProgress:
    """Writes events to standard error, at most one per stage every MIN_INTERVAL_SECONDS,
    except the ones that end a stage (done equal to total) and engine events."""

    def __init__(self, stream: Any = None, clock: Callable[[], float] = time.monotonic) -> None:
        self._stream = stream
        self._clock = clock
        self._last: dict[str, float] = {}

    def __call__(self, event: dict[str, Any]) -> None:
        stage = event.get("stage", "")
        now = self._clock()
        finishing = event.get("done") is not None and event.get("done") == event.get("total")
        if stage in self._last and now - self._last[stage] < MIN_INTERVAL_SECONDS and not finishing:
            return
        self._last[stage] = now
        stream = sys.stderr if self._stream is None else self._stream
        stream.write(progress_line(event) + "\n")
        stream.flush()
