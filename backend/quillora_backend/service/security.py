"""The service's guards: loopback host names only, the app's origin only, the launch's secret
on every request but /health, JSON POSTs only.

A web page in the user's browser can send requests to 127.0.0.1. The Host check stops DNS
rebinding, refusing foreign origins stops cross-site reads and writes, and requiring
application/json on POSTs rules out the "simple" cross-site requests that skip preflight.
Neither stops a local process, another user of the machine, or a page that embeds
`<video src>` (no Origin is sent for those): the secret does. Fetches send it as a header;
media elements, which cannot send headers, as the query parameter `secret`.
"""

from __future__ import annotations

import hmac
from collections.abc import Awaitable, Callable

from aiohttp import web

from .config import APP_ORIGIN, MAX_BODY_BYTES, ServiceConfig
from .fields import error_response

Handler = Callable[[web.Request], Awaitable[web.StreamResponse]]
ALLOWED_METHODS = "GET, POST, OPTIONS"
SECRET_HEADER = "X-Quillora-Secret"
SECRET_QUERY = "secret"
OPEN_PATHS = frozenset({"/health"})
ALLOWED_HEADERS = f"Content-Type, Range, {SECRET_HEADER}"
EXPOSED_HEADERS = "Content-Length, Content-Range, Accept-Ranges"
PREFLIGHT_MAX_AGE = "600"


def guard(config: ServiceConfig) -> Callable[[web.Request, Handler], Awaitable[web.StreamResponse]]:
    @web.middleware
    async def middleware(request: web.Request, handler: Handler) -> web.StreamResponse:
        if request.headers.get("Host", "").lower() not in config.allowed_hosts:
            return error_response(request, 403, "Host not allowed: this service answers 127.0.0.1 and localhost only")
        origin = request.headers.get("Origin")
        if origin is not None and origin != APP_ORIGIN:
            return error_response(request, 403, f"Origin not allowed: {origin}")
        if request.method == "OPTIONS":
            # Preflights never carry the secret; they answer CORS headers only and run nothing.
            return web.Response(status=204)
        if request.path not in OPEN_PATHS and not carries_secret(request, config.secret):
            return error_response(request, 401, f"Missing or wrong service secret: send {SECRET_HEADER}")
        if request.method == "POST":
            if request.content_type != "application/json":
                return error_response(request, 415, "POST bodies must be sent as application/json")
            if request.content_length is not None and request.content_length > MAX_BODY_BYTES:
                return error_response(request, 413, f"The request body is larger than {MAX_BODY_BYTES} bytes")
        return await handler(request)

    return middleware


def carries_secret(request: web.Request, secret: str) -> bool:
    """Compared in constant time, so the answer time tells nothing about how much was right.
    An empty expected secret matches nothing."""
    given = request.headers.get(SECRET_HEADER)
    if given is None:
        given = request.query.get(SECRET_QUERY, "")
    return secret != "" and hmac.compare_digest(given.encode("utf-8", "surrogateescape"), secret.encode())


async def add_cors_headers(request: web.Request, response: web.StreamResponse) -> None:
    """CORS for the app's origin, on every answer including errors and file streams."""
    if request.headers.get("Origin") != APP_ORIGIN:
        return
    response.headers["Access-Control-Allow-Origin"] = APP_ORIGIN
    response.headers["Access-Control-Expose-Headers"] = EXPOSED_HEADERS
    response.headers.add("Vary", "Origin")
    if request.method == "OPTIONS":
        response.headers["Access-Control-Allow-Methods"] = ALLOWED_METHODS
        response.headers["Access-Control-Allow-Headers"] = ALLOWED_HEADERS
        response.headers["Access-Control-Max-Age"] = PREFLIGHT_MAX_AGE
