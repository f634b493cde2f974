"""HTTP routes of the export renderer: `POST /export` and `GET /export/progress`."""

from __future__ import annotations

import asyncio
import functools
import logging
import threading

from aiohttp import web

from ..errors import ProcessingError
from .progress import ExportTracker
from .request import ExportRequest, RequestError, parse_export_request
from .runner import ExportResult, run_export

log = logging.getLogger("quillora.export")

TRACKER_KEY = "quillora.export.tracker"
BUSY_MESSAGE = "Another export is already running; wait for it to finish before starting a new one"


def _error(status: int, message: str) -> web.Response:
    return web.json_response({"detail": message}, status=status)


def _render(job: ExportRequest, tracker: ExportTracker, cancel: threading.Event) -> ExportResult:
    """Runs on a worker thread; releases the renderer whatever happens."""
    succeeded = False
    try:
        result = run_export(job, tracker.report, cancel)
        succeeded = True
        return result
    finally:
        tracker.finish(succeeded)


async def post_export(request: web.Request) -> web.Response:
    try:
        body = await request.json()
    except (ValueError, UnicodeDecodeError):
        return _error(400, "The request body is not valid JSON")
    try:
        job = parse_export_request(body)
    except RequestError as exc:
        return _error(422, str(exc))
    tracker: ExportTracker = request.app[TRACKER_KEY]
    if not tracker.try_start():
        return _error(409, BUSY_MESSAGE)
    cancel = threading.Event()
    work = asyncio.get_running_loop().run_in_executor(None, functools.partial(_render, job, tracker, cancel))
    try:
        # Shielded so that a client that goes away stops ffmpeg through `cancel` and the
        # worker still cleans up and releases the renderer.
        result = await asyncio.shield(work)
    except asyncio.CancelledError:
        cancel.set()
        raise
    except RequestError as exc:
        return _error(422, str(exc))
    except ProcessingError as exc:
        log.warning("Export of %s failed: %s", job.input_path, exc)
        return _error(500, str(exc))
    except Exception as exc:  # noqa: BLE001 - answer instead of dropping the connection
        log.exception("Export of %s failed unexpectedly", job.input_path)
        return _error(500, f"Unexpected error: {type(exc).__name__}: {exc}")
    return web.json_response(result)


async def get_progress(request: web.Request) -> web.Response:
    return web.json_response(request.app[TRACKER_KEY].snapshot())


def add_export_routes(app: web.Application) -> None:
    app[TRACKER_KEY] = ExportTracker()
    app.router.add_post("/export", post_export)
    app.router.add_get("/export/progress", get_progress)
