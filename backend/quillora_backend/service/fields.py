"""Reading and checking request fields; a bad field is a `FieldError` naming it (answered 400)."""

from __future__ import annotations

import math
import os
from typing import Any

from aiohttp import web

from ..errors import FieldError

AI_POSTS = frozenset({"/ai/filler-removal", "/ai/create-clip"})


def error_key(request: web.Request) -> str:
    """The two language-model POSTs report errors under "error", every other route "detail"."""
    return "error" if request.path in AI_POSTS else "detail"


def error_response(request: web.Request, status: int, message: str) -> web.Response:
    return web.json_response({error_key(request): message}, status=status)


async def json_body(request: web.Request) -> dict[str, Any]:
    try:
        body = await request.json()
    except ValueError as exc:
        raise FieldError("body", f"not valid JSON ({exc})") from None
    except RecursionError:
        raise FieldError("body", "is nested too deeply to be a request") from None
    if not isinstance(body, dict):
        raise FieldError("body", "must be a JSON object")
    return body


def text(body: dict[str, Any], field: str, *, required: bool = True, default: str | None = None) -> str | None:
    value = body.get(field)
    if value is None:
        if required:
            raise FieldError(field, "is required")
        return default
    if not isinstance(value, str):
        raise FieldError(field, "must be text")
    return value


def number(body: dict[str, Any], field: str, *, required: bool = True, default: float | None = None) -> float | None:
    value = body.get(field)
    if value is None:
        if required:
            raise FieldError(field, "is required")
        return default
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise FieldError(field, "must be a number")
    return float(value)


def absolute_path(value: str | None, field: str) -> str:
    if not value:
        raise FieldError(field, "is required")
    if "\0" in value:
        raise FieldError(field, "must not contain a NUL character")
    if not os.path.isabs(value):
        raise FieldError(field, "must be an absolute path")
    return os.path.normpath(value)
