"""Building and running the processing service."""

from __future__ import annotations

import asyncio
import errno
import logging
import signal
import sys

from aiohttp import web

from ..atomic import remove_abandoned_work_folders, unfinished_outputs
from ..errors import Busy, Cancelled, Forbidden, InvalidInput, NotFound, ProcessingError, ProviderError
from ..export.routes import add_export_routes
from ..handoff.routes import add_timeline_routes
from . import ai_routes, media_routes
from .config import MAX_BODY_BYTES, ServiceConfig, from_environment
from .fields import error_response
from .grants import add_grant_routes
from .limits import MAX_CONNECTIONS, ConnectionGuard, GuardedRunner, install_log_filter, raise_descriptor_limit
from .media_routes import CONFIG_KEY
from .security import add_cors_headers, guard

log = logging.getLogger("quillora.service")

# The one mapping from the library's errors to HTTP statuses, most specific first. The text
# is always the error's own message, under "detail" (or "error" on the two language-model
# POSTs).
STATUS_OF_ERROR: tuple[tuple[type[ProcessingError], int], ...] = (
    (NotFound, 404),  # a file the request names does not exist
    (InvalidInput, 400),  # anything else the caller has to fix: a bad field, an unusable file
    (Forbidden, 403),  # a path the window did not choose (service/grants.py)
    (Busy, 409),  # another export is running
    (Cancelled, 499),  # the client closed the request; nobody reads this answer
    (ProviderError, 502),  # the language-model provider failed or refused
    (ProcessingError, 500),  # the work itself failed: ffmpeg's or the model's message
)


def status_of(error: ProcessingError) -> int:
    return next(status for kind, status in STATUS_OF_ERROR if isinstance(error, kind))


@web.middleware
async def errors_as_json(request: web.Request, handler) -> web.StreamResponse:  # noqa: ANN001
    """The service's one error boundary: every failure becomes a JSON answer."""
    try:
        return await handler(request)
    except ProcessingError as exc:
        status = status_of(exc)
        if status >= 500:
            log.warning("%s %s failed: %s", request.method, request.path, exc)
        return error_response(request, status, str(exc))
    except web.HTTPRequestEntityTooLarge:
        return error_response(request, 413, f"The request body is larger than {MAX_BODY_BYTES} bytes")
    except web.HTTPException as exc:
        if exc.status < 400:
            raise
        return error_response(request, exc.status, exc.reason)
    except Exception as exc:  # noqa: BLE001 - answer instead of dropping the connection
        log.exception("Unexpected error on %s", request.path)
        return error_response(request, 500, f"Unexpected error: {type(exc).__name__}: {exc}")


def remove_unfinished_renders() -> None:
    """Remove the temporary files of renders that a stopped service left behind."""
    for path in unfinished_outputs().sweep():
        log.info("Removed the unfinished render %s", path)
    for path in remove_abandoned_work_folders():
        log.info("Removed the work folder %s of a job that was stopped", path)


CONNECTIONS_KEY = web.AppKey("connections", ConnectionGuard) if hasattr(web, "AppKey") else "connections"


def create_app(config: ServiceConfig) -> web.Application:
    connections = ConnectionGuard()
    # A request that passed the guard is the editor's: its connection is busy until answered.
    middlewares = [guard(config), connections.middleware(), errors_as_json]
    app = web.Application(middlewares=middlewares, client_max_size=MAX_BODY_BYTES)
    app[CONFIG_KEY] = config
    app[CONNECTIONS_KEY] = connections
    app.on_response_prepare.append(add_cors_headers)
    add_grant_routes(app)
    media_routes.add_routes(app)
    ai_routes.add_routes(app)
    add_export_routes(app)
    add_timeline_routes(app)
    return app


async def serve(config: ServiceConfig) -> None:
    remove_unfinished_renders()
    descriptors = raise_descriptor_limit()
    log.info("Up to %d open files; at most %d connections", descriptors, MAX_CONNECTIONS)
    app = create_app(config)
    runner = GuardedRunner(app, app[CONNECTIONS_KEY], access_log=None)
    await runner.setup()
    # SO_REUSEADDR lets a restarted service bind while old connections linger in TIME_WAIT;
    # on Linux it still refuses a second listener, so a running service is detected.
    site = web.TCPSite(runner, "127.0.0.1", config.port, reuse_address=True)
    try:
        await site.start()
    except OSError as exc:
        await runner.cleanup()
        if exc.errno == errno.EADDRINUSE:
            raise SystemExit(
                f"Port {config.port} on 127.0.0.1 is already in use: is another processing service"
                " running? Stop it, or choose another port with QUILLORA_SERVICE_PORT."
            ) from None
        raise SystemExit(f"Cannot listen on 127.0.0.1:{config.port}: {exc}") from None
    print(f"Quillora processing service listening on http://127.0.0.1:{config.port}", file=sys.stderr, flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(sig, stop.set)
    try:
        await stop.wait()
    finally:
        await runner.cleanup()


def main() -> None:
    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(name)s %(levelname)s %(message)s")
    install_log_filter()
    asyncio.run(serve(from_environment()))
