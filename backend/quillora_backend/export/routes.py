"""HTTP routes of the export renderer: `POST /export`, `GET /export/progress`, and
`POST /export/captions` (the captions of an export, timed on its output, as text).

Failures are raised as the library's errors; the service's error boundary (`service/app.py`)
turns them into answers.
"""

from __future__ import annotations

import asyncio
import functools
import threading

from aiohttp import web

from ..errors import Busy, Cancelled
from ..service import fields
from ..service.grants import grants_of
from .progress import ExportTracker
from .request import ExportRequest, parse_export_request
from .runner import CANCELLED_MESSAGE, ExportResult, edited_captions, run_export

TRACKER_KEY = "quillora.export.tracker"
BUSY_MESSAGE = "Another export is already running; wait for it to finish before starting a new one"
# How often a running export looks whether its client is still connected.
DISCONNECT_POLL_S = 0.25


def _render(job: ExportRequest, tracker: ExportTracker, cancel: threading.Event) -> ExportResult:
    """Runs on a worker thread; releases the renderer whatever happens."""
    outcome = "failed"
    try:
        result = run_export(job, tracker.report, cancel)
        outcome = "done"
        return result
    except Cancelled:
        outcome = "cancelled"
        raise
    finally:
        tracker.finish(outcome)


def _client_gone(request: web.Request) -> bool:
    transport = request.transport
    return transport is None or transport.is_closing()


async def post_export(request: web.Request) -> web.Response:
    """Render an export and answer when it is written.

    Closing the request cancels the export: ffmpeg is stopped, the temporary file removed,
    and a file that was already at the output path stays as it was.
    """
    job = parse_export_request(await fields.json_body(request))
    # The sidecar captions go beside the output under a free name, never over a file.
    grants_of(request).require_writable(job.output_path, "output_path")
    tracker: ExportTracker = request.app[TRACKER_KEY]
    if not tracker.try_start():
        raise Busy(BUSY_MESSAGE)
    cancel = threading.Event()
    work = asyncio.get_running_loop().run_in_executor(None, functools.partial(_render, job, tracker, cancel))
    # A render whose client went away ends with nobody awaiting it; its outcome is in the
    # tracker, so the exception is taken here rather than reported as never retrieved.
    work.add_done_callback(lambda done: done.cancelled() or done.exception())
    try:
        # The render is not awaited directly, so neither a cancelled handler nor a gone
        # client can abandon it: the worker always cleans up and releases the renderer.
        while not work.done():
            await asyncio.wait({work}, timeout=DISCONNECT_POLL_S)
            if not work.done() and _client_gone(request):
                cancel.set()
                await asyncio.wait({work})
                raise Cancelled(CANCELLED_MESSAGE)
    except asyncio.CancelledError:
        cancel.set()
        raise
    return web.json_response(work.result())


async def post_captions(request: web.Request) -> web.Response:
    """The kept words of an export request as captions timed on its output: `{"text"}`. Nothing
    is written (the window saves the text where its dialog said); the recording must be one the
    window opened."""
    body = await fields.json_body(request)
    # Read as an export whose captions are burnt in: the words count, and `output_path` (where
    # the window will save the text) is not checked for room beside it for a sidecar.
    job = parse_export_request({**body, "captions": "burn-in"} if isinstance(body, dict) else body)
    grants_of(request).require_readable(job.input_path, "input_path")
    text = await asyncio.get_running_loop().run_in_executor(None, edited_captions, job)
    return web.json_response({"text": text})


async def get_progress(request: web.Request) -> web.Response:
    return web.json_response(request.app[TRACKER_KEY].snapshot())


def add_export_routes(app: web.Application) -> None:
    app[TRACKER_KEY] = ExportTracker()
    app.router.add_post("/export", post_export)
    app.router.add_get("/export/progress", get_progress)
    app.router.add_post("/export/captions", post_captions)
