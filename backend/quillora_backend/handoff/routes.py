"""`POST /export/timeline`: the edit as a timeline file for another editor."""

from __future__ import annotations

from aiohttp import web

from ..service import fields
from ..service.grants import grants_of
from ..service.media_routes import run_blocking
from .export import export_timeline, parse_timeline_request


async def post_timeline(request: web.Request) -> web.Response:
    job = parse_timeline_request(await fields.json_body(request))
    grants_of(request).require_writable(job.edit.output_path, "output_path")
    return web.json_response(await run_blocking(export_timeline, job))


def add_timeline_routes(app: web.Application) -> None:
    app.router.add_post("/export/timeline", post_timeline)
