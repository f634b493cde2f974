"""Media endpoints: health, file streaming, waveforms, silence detection, re-transcription and
the speech engine in use."""

from __future__ import annotations

import asyncio
import mimetypes
import os
import threading
from pathlib import Path
from typing import Any

from aiohttp import web

from ..errors import InvalidInput, NotFound
from ..silence import detect_silence
from ..speech import describe_engine, transcribe_file
from ..tools import MAX_MEDIA_SECONDS, cancellable
from ..levels import recording_levels
from ..waveform import waveform_file
from . import fields
from .config import ServiceConfig
from .grants import grants_of

# Types the standard table lacks or gets wrong for media players.
EXTRA_TYPES = {
    ".mkv": "video/x-matroska", ".webm": "video/webm", ".m4a": "audio/mp4", ".m4v": "video/mp4",
    ".mov": "video/quicktime", ".flac": "audio/flac", ".opus": "audio/ogg", ".ogg": "audio/ogg",
    ".wav": "audio/wav", ".mp3": "audio/mpeg", ".aac": "audio/aac", ".wma": "audio/x-ms-wma",
}  # fmt: skip
CONFIG_KEY = web.AppKey("config", ServiceConfig) if hasattr(web, "AppKey") else "config"


async def run_blocking(function: Any, *args: Any, **kwargs: Any) -> Any:
    """Run a library call (ffmpeg, a recogniser) on a worker thread, off the event loop.

    When the request is cancelled (its client went away), the tool the call is running is
    killed and the call ends with Cancelled, rather than working on for nobody.
    """
    cancel = threading.Event()

    def work() -> Any:
        with cancellable(cancel):
            return function(*args, **kwargs)

    job = asyncio.get_running_loop().run_in_executor(None, work)
    try:
        return await asyncio.shield(job)
    except asyncio.CancelledError:
        cancel.set()
        # The outcome is nobody's now; take it so it is not reported as never retrieved.
        job.add_done_callback(lambda done: done.cancelled() or done.exception())
        raise


def content_type(path: str) -> str:
    suffix = Path(path).suffix.lower()
    return EXTRA_TYPES.get(suffix) or mimetypes.guess_type(path)[0] or "application/octet-stream"


def query_path(request: web.Request) -> str:
    return fields.absolute_path(request.query.get("path"), "path")


async def health(request: web.Request) -> web.Response:
    return web.json_response({"status": "ok"})


async def serve_file(request: web.Request) -> web.StreamResponse:
    path = query_path(request)
    grants_of(request).require_readable(path, "path")
    if not os.path.exists(path):
        raise NotFound(f"File not found: {path}")
    if not os.path.isfile(path):
        raise InvalidInput(f"Not a regular file: {path}")
    # FileResponse answers Range requests with 206 and announces Accept-Ranges.
    return web.FileResponse(path, headers={"Content-Type": content_type(path)})


async def waveform(request: web.Request) -> web.StreamResponse:
    path = query_path(request)
    rendered = await run_blocking(waveform_file, path)
    return web.FileResponse(rendered, headers={"Content-Type": "audio/wav", "Cache-Control": "no-cache"})


async def levels(request: web.Request) -> web.Response:
    """The recording's noise floor, speech level and the silence threshold that suits it."""
    return web.json_response(await run_blocking(recording_levels, query_path(request)))


async def silence(request: web.Request) -> web.Response:
    body = await fields.json_body(request)
    path = fields.absolute_path(fields.text(body, "input_path"), "input_path")
    min_ms = fields.number(body, "min_silence_ms")
    db = fields.number(body, "silence_db")
    ranges = await run_blocking(detect_silence, path, min_ms, db)
    return web.json_response({"ranges": ranges})


async def transcribe_segment(request: web.Request) -> web.Response:
    body = await fields.json_body(request)
    path = fields.absolute_path(fields.text(body, "file_path"), "file_path")
    start, end = fields.number(body, "start"), fields.number(body, "end")
    if start < 0:
        raise fields.FieldError("start", "must not be negative")
    if end <= start:
        raise fields.FieldError("end", "must be after start")
    if end > MAX_MEDIA_SECONDS:
        raise fields.FieldError("end", f"must be at most {MAX_MEDIA_SECONDS} s (a day)")
    # The transcript's language, when the editor knows it: a recogniser that cannot do that
    # language refuses instead of putting words of another language into the transcript.
    language = fields.text(body, "language", required=False) or None
    # The model that made the transcript, so the new words match the old; the service's own
    # default when the editor does not say. A loaded model stays loaded for the next request.
    config: ServiceConfig = request.app[CONFIG_KEY]
    model = fields.text(body, "model", required=False) or config.speech_model
    result = await run_blocking(transcribe_file, path, model, language, start, end)
    return web.json_response({"words": result["words"], "language": result["language"]})


async def speech_engine(request: web.Request) -> web.Response:
    """The recogniser transcriptions use. The launcher starts this service with the .venv
    interpreter that the host also runs transcribe.py with, so what this process can import
    is what the script can import."""
    return web.json_response(await run_blocking(describe_engine))


def add_routes(app: web.Application) -> None:
    app.router.add_get("/health", health)
    app.router.add_get("/file", serve_file)
    app.router.add_get("/audio/waveform", waveform)
    app.router.add_get("/audio/levels", levels)
    app.router.add_post("/audio/detect-silence", silence)
    app.router.add_post("/transcribe/segment", transcribe_segment)
    app.router.add_get("/speech/engine", speech_engine)
