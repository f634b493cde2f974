"""The paths the window chose: files the user opened and output paths a save dialog gave.

Anything holding the launch's secret could otherwise read any file through `GET /file` and
write any path through the exports (run as root, one overwrote /etc/passwd). The window
registers each path right after its dialog answers (`POST /paths/grant`); the service then
serves only files granted, opened or saved, and writes outputs only to paths granted for saving.
Grants live as long as the service does.
"""

from __future__ import annotations

import os
import threading

from aiohttp import web

from ..errors import FieldError, Forbidden
from . import fields

USES = ("open", "save")


def _real(path: str) -> str:
    """The path with links and ".." resolved, as far as it exists."""
    return os.path.realpath(path)


class PathGrants:
    """Thread-safe sets of granted paths: exports check theirs on worker threads."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._granted: dict[str, set[str]] = {use: set() for use in USES}

    def grant(self, use: str, path: str) -> None:
        with self._lock:
            self._granted[use].add(_real(path))

    def _holds(self, use: str, path: str) -> bool:
        with self._lock:
            return _real(path) in self._granted[use]

    def require_readable(self, path: str, field: str) -> None:
        """A file the user opened, or one they chose to save (an export they play back)."""
        if not (self._holds("open", path) or self._holds("save", path)):
            raise Forbidden(f"{field}: {path} was not opened in Quillora; the service serves only files the user chose")

    def require_writable(self, path: str, field: str) -> None:
        if not self._holds("save", path):
            raise Forbidden(f"{field}: {path} was not chosen in a save dialog; the service writes only there")


GRANTS_KEY = web.AppKey("grants", PathGrants) if hasattr(web, "AppKey") else "grants"


def grants_of(request: web.Request) -> PathGrants:
    return request.app[GRANTS_KEY]


async def post_grant(request: web.Request) -> web.Response:
    """`POST /paths/grant` {"path": absolute path, "use": "open" | "save"}."""
    body = await fields.json_body(request)
    path = fields.absolute_path(fields.text(body, "path"), "path")
    use = fields.text(body, "use")
    if use not in USES:
        raise FieldError("use", 'must be "open" or "save"')
    grants_of(request).grant(use, path)
    return web.json_response({"path": path, "use": use})


def add_grant_routes(app: web.Application) -> None:
    app[GRANTS_KEY] = PathGrants()
    app.router.add_post("/paths/grant", post_grant)
