"""Limits that hold before any request is read, so a local process that has no secret cannot
wear the service down: open connections, file descriptors and the log.

Any local user can connect to 127.0.0.1. 1,100 idle connections used to exhaust the 1,024
descriptors of the default soft limit: /health stopped answering and every refused accept
logged a traceback. Now the descriptor limit is raised to the hard limit, connections are
capped (the one idle longest is closed for a new one; a request of the editor's in progress is
never closed), a connection that sends nothing is closed after a while, and repeated log lines
are shortened and counted instead of written again and again.
"""

from __future__ import annotations

import asyncio
import logging
import resource
import time
from collections.abc import Awaitable, Callable
from typing import Any

from aiohttp import web
from aiohttp.http_exceptions import HttpProcessingError

# Far above what the editor opens (a handful of fetches and media elements), far below the
# descriptors the raised limit allows.
MAX_CONNECTIONS = 256
# A connection that has sent nothing this long after opening is not a browser's.
SILENT_CONNECTION_S = 10.0
# Log lines with the same text are written this many times a minute at most.
REPEATS_PER_WINDOW = 5
REPEAT_WINDOW_S = 60.0

log = logging.getLogger("quillora.service")


def raise_descriptor_limit() -> int:
    """Raise the soft limit of open files to the hard limit; returns the limit in force."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != soft:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
            soft = hard
        except (ValueError, OSError):
            pass
    return soft


class ConnectionGuard:
    """Wraps the server's protocol factory: counts the open connections, closes the one idle
    longest when a new one would pass MAX_CONNECTIONS, and closes silent ones.

    A connection is busy while a request that passed the secret check is being answered
    (`busy_middleware`); busy connections are never closed here. When all are busy, the new
    connection is the one closed.
    """

    def __init__(self, limit: int = MAX_CONNECTIONS, silent_s: float = SILENT_CONNECTION_S) -> None:
        self.factory: Any = None  # the server's protocol factory, set by GuardedRunner
        self.limit = limit
        self.silent_s = silent_s
        self.last_seen: dict[asyncio.Protocol, float] = {}
        self.transports: dict[asyncio.Protocol, asyncio.BaseTransport] = {}
        self.busy: dict[asyncio.Protocol, int] = {}
        self.heard: set[asyncio.Protocol] = set()
        self.closed_for_room = 0

    def __getattr__(self, name: str) -> Any:
        # Everything else (shutdown, connections) is the server's own.
        return getattr(self.factory, name)

    def __call__(self) -> asyncio.Protocol:
        return _Watched(self, self.factory())

    def opened(self, protocol: asyncio.Protocol, transport: asyncio.BaseTransport) -> None:
        if len(self.transports) >= self.limit and not self._evict_one():
            self.closed_for_room += 1
            transport.close()
        self.transports[protocol] = transport
        self.last_seen[protocol] = time.monotonic()
        asyncio.get_running_loop().call_later(self.silent_s, self._close_if_silent, protocol)

    def heard_from(self, protocol: asyncio.Protocol) -> None:
        self.last_seen[protocol] = time.monotonic()
        self.heard.add(protocol)

    def lost(self, protocol: asyncio.Protocol) -> None:
        self.transports.pop(protocol, None)
        self.last_seen.pop(protocol, None)
        self.busy.pop(protocol, None)
        self.heard.discard(protocol)

    def _close(self, protocol: asyncio.Protocol) -> None:
        transport = self.transports.pop(protocol, None)
        self.last_seen.pop(protocol, None)
        if transport is not None:
            transport.close()

    def _evict_one(self) -> bool:
        idle = [p for p in self.transports if p not in self.busy]
        if not idle:
            return False
        self.closed_for_room += 1
        self._close(min(idle, key=lambda p: self.last_seen.get(p, 0.0)))
        return True

    def _close_if_silent(self, protocol: asyncio.Protocol) -> None:
        # Only a connection that never sent a byte: an idle keep-alive one is aiohttp's to end.
        if protocol in self.transports and protocol not in self.heard:
            self._close(protocol)

    def middleware(self) -> Callable[[web.Request, Any], Awaitable[web.StreamResponse]]:
        @web.middleware
        async def busy_middleware(request: web.Request, handler: Any) -> web.StreamResponse:
            protocol = request.protocol
            self.busy[protocol] = self.busy.get(protocol, 0) + 1
            try:
                return await handler(request)
            finally:
                left = self.busy.get(protocol, 1) - 1
                if left > 0:
                    self.busy[protocol] = left
                else:
                    self.busy.pop(protocol, None)
                self.last_seen[protocol] = time.monotonic()

        return busy_middleware


class _Watched(asyncio.Protocol):
    """A connection's protocol as the guard sees it: every event is handed on to aiohttp's own
    protocol (which keys the guard's tables, being what requests name), after the guard noted it."""

    def __init__(self, guard: ConnectionGuard, inner: Any) -> None:
        self.guard, self.inner = guard, inner

    def connection_made(self, transport: asyncio.BaseTransport) -> None:
        self.guard.opened(self.inner, transport)
        self.inner.connection_made(transport)

    def data_received(self, data: bytes) -> None:
        self.guard.heard_from(self.inner)
        self.inner.data_received(data)

    def eof_received(self) -> bool | None:
        return self.inner.eof_received()

    def connection_lost(self, exc: Exception | None) -> None:
        self.guard.lost(self.inner)
        self.inner.connection_lost(exc)

    def pause_writing(self) -> None:
        self.inner.pause_writing()

    def resume_writing(self) -> None:
        self.inner.resume_writing()


class RepeatFilter(logging.Filter):
    """Shortens and counts repeated log lines.

    A request the HTTP parser refused is the client's fault: one line, no traceback. A line
    whose text was written REPEATS_PER_WINDOW times in the current minute is dropped, and the
    next line of that text after the minute says how many were dropped.
    """

    def __init__(self) -> None:
        super().__init__()
        self.window: dict[tuple[str, str], tuple[float, int, int]] = {}  # key -> (start, written, dropped)

    def filter(self, record: logging.LogRecord) -> bool:
        error = record.exc_info[1] if record.exc_info else None
        if isinstance(error, HttpProcessingError):
            record.msg, record.args = "Refused a malformed request: %s: %s", (type(error).__name__, error.message)
            record.exc_info = record.exc_text = None
        if isinstance(error, OSError) and record.getMessage().startswith("socket.accept() out of system resource"):
            record.exc_info = record.exc_text = None
        key = (record.name, str(record.msg))
        now = time.monotonic()
        start, written, dropped = self.window.get(key, (now, 0, 0))
        if now - start >= REPEAT_WINDOW_S:
            start, written = now, 0
            if dropped:
                record.msg = f"{record.msg} (and {dropped} more like it in the last minute, not written)"
                dropped = 0
        if written >= REPEATS_PER_WINDOW:
            self.window[key] = (start, written, dropped + 1)
            return False
        self.window[key] = (start, written + 1, dropped)
        if len(self.window) > 1000:  # texts with their arguments inside; keep the table small
            self.window.clear()
        return True


class GuardedRunner(web.AppRunner):
    """An AppRunner whose sites accept connections through a ConnectionGuard."""

    def __init__(self, app: web.Application, guard: ConnectionGuard, **kwargs: Any) -> None:
        super().__init__(app, **kwargs)
        self.guard = guard

    @property
    def server(self) -> Any:
        server = super().server
        if server is None:
            return None
        self.guard.factory = server
        return self.guard


def install_log_filter() -> None:
    for handler in logging.getLogger().handlers:
        handler.addFilter(RepeatFilter())
