"""The state of the one export that may run at a time, shared between the worker thread that
renders and the requests that ask how far it has got."""

from __future__ import annotations

import threading
from typing import TypedDict


class ProgressReport(TypedDict):
    running: bool
    percent: float
    stage: str


class ExportTracker:
    """Admits one export at a time and holds its percentage (0 to 100) and stage.

    Stages while running: "starting", then the export's passes ("background", "speech",
    "loudness", "render" or "copy"); afterwards "done", "failed" or "cancelled", and "idle"
    before the first export."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._running = False
        self._percent = 0.0
        self._stage = "idle"

    def try_start(self) -> bool:
        """Claim the renderer; False when another export holds it."""
        with self._lock:
            if self._running:
                return False
            self._running, self._percent, self._stage = True, 0.0, "starting"
            return True

    def report(self, percent: float, stage: str) -> None:
        with self._lock:
            if self._running:
                # Never step backwards: a later stage's first report may round lower.
                self._percent = max(self._percent, min(100.0, max(0.0, percent)))
                self._stage = stage

    def finish(self, outcome: str) -> None:
        """End the export: "done", "failed" or "cancelled"."""
        with self._lock:
            self._running = False
            self._percent = 100.0 if outcome == "done" else 0.0
            self._stage = outcome

    def snapshot(self) -> ProgressReport:
        with self._lock:
            return ProgressReport(running=self._running, percent=round(self._percent, 1), stage=self._stage)
