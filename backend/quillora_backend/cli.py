"""The shared command-line layer of the processing scripts.

Each script names its subcommands and their positional arguments; this module checks the
argument count, runs the library function, prints exactly one JSON document on success and
exits non-zero with a one-line message on standard error otherwise.

Secrets (API keys, access tokens) never come as arguments: every local user can read a
process's command line. A subcommand that needs them names them in `Command.secrets` and
receives them as keyword arguments, read from one JSON object on standard input
(`{"api_key": "..."}`, null or absent when not given).
"""

from __future__ import annotations

import json
import math
import os
import sys
from collections.abc import Callable, Iterator
from contextlib import contextmanager, redirect_stdout
from dataclasses import dataclass
from typing import Any, TextIO

from .errors import InvalidInput, ProcessingError

EXIT_FAILURE = 1
EXIT_USAGE = 2

# The host writes an absent optional value as these four letters.
NULL_ARGUMENT = "null"


class UsageError(InvalidInput):
    """The script was called with the wrong arguments."""


@dataclass(frozen=True)
class Command:
    params: tuple[str, ...]
    run: Callable[..., Any]
    optional: int = 0  # how many of the trailing params may be left out
    secrets: tuple[str, ...] = ()  # keyword arguments read from standard input


def main(prog: str, commands: dict[str, Command], argv: list[str] | None = None) -> int:
    """Run `prog <subcommand> <args...>`; returns the exit status."""
    args = sys.argv[1:] if argv is None else argv
    if not args or args[0] not in commands:
        names = ", ".join(commands)
        given = f'unknown subcommand "{args[0]}"' if args else "no subcommand given"
        return _fail(prog, f"{given}; expected one of: {names}", EXIT_USAGE)
    return run_command(f"{prog} {args[0]}", commands[args[0]], args[1:])


def run_command(prog: str, command: Command, args: list[str]) -> int:
    required = len(command.params) - command.optional
    if not required <= len(args) <= len(command.params):
        usage = " ".join(
            p if i < required else f"[{p}]" for i, p in enumerate(command.params)
        )
        return _fail(prog, f"expected arguments: {usage} (got {len(args)})", EXIT_USAGE)
    try:
        secrets = read_secrets(sys.stdin, command.secrets) if command.secrets else {}
        with _stdout_to_stderr():
            result = command.run(*args, **secrets)
        document = json.dumps(result, ensure_ascii=False, allow_nan=False)
    except UsageError as exc:
        return _fail(prog, str(exc), EXIT_USAGE)
    except ProcessingError as exc:
        return _fail(prog, str(exc), EXIT_FAILURE)
    except ValueError as exc:  # a NaN or infinity reached the result
        return _fail(prog, f"the result could not be written as JSON: {exc}", EXIT_FAILURE)
    except KeyboardInterrupt:
        return _fail(prog, "interrupted", EXIT_FAILURE)
    except Exception as exc:  # noqa: BLE001 - the last guard: always one clear line
        return _fail(prog, f"unexpected error: {type(exc).__name__}: {exc}", EXIT_FAILURE)
    sys.stdout.buffer.write(document.encode("utf-8") + b"\n")
    sys.stdout.flush()
    return 0


def _fail(prog: str, message: str, status: int) -> int:
    sys.stderr.write(f"{prog}: {message}\n")
    sys.stderr.flush()
    return status


@contextmanager
def _stdout_to_stderr() -> Iterator[None]:
    """Send everything written to standard output meanwhile to standard error.

    Libraries (model loaders, progress bars, C code) sometimes print; the host reads standard
    output as one JSON document, so nothing but that document may reach it.
    """
    sys.stdout.flush()
    saved = os.dup(1)
    try:
        os.dup2(2, 1)
        with redirect_stdout(sys.stderr):
            yield
    finally:
        sys.stderr.flush()
        os.dup2(saved, 1)
        os.close(saved)


# Argument decoding -------------------------------------------------------------------------


def read_secrets(stream: TextIO | None, names: tuple[str, ...]) -> dict[str, str | None]:
    """The named secrets from a JSON object on `stream`; each a text, or None when not given.

    An empty stream, or a terminal (a person running the script by hand), gives none. Error
    messages never quote the input, which holds the secrets.
    """
    text = "" if stream is None or stream.isatty() else stream.read()
    if not text.strip():
        return dict.fromkeys(names)
    try:
        document = json.loads(text)
    except json.JSONDecodeError as exc:
        raise UsageError(f"standard input is not a JSON object of secrets ({exc.msg})") from None
    if not isinstance(document, dict):
        raise UsageError("standard input is not a JSON object of secrets")
    secrets = {}
    for name in names:
        value = document.get(name)
        if value is not None and not isinstance(value, str):
            raise UsageError(f"the secret {name} on standard input must be a text or null")
        secrets[name] = value
    return secrets


def json_argument(text: str, name: str) -> Any:
    try:
        return json.loads(text, parse_constant=_refuse_constant)
    except (json.JSONDecodeError, ValueError) as exc:
        raise UsageError(f"{name} is not valid JSON: {exc}") from exc


def _refuse_constant(name: str) -> Any:
    raise ValueError(f"{name} is not allowed")


def optional_json_argument(text: str, name: str) -> Any:
    return None if text == NULL_ARGUMENT else json_argument(text, name)


def optional_text(text: str) -> str | None:
    return None if text == NULL_ARGUMENT else text


def int_argument(text: str, name: str) -> int:
    try:
        return int(text.strip())
    except ValueError as exc:
        raise UsageError(f'{name} must be a whole number, not "{text}"') from exc


def optional_int_argument(text: str, name: str) -> int | None:
    return None if text == NULL_ARGUMENT else int_argument(text, name)


def float_argument(text: str, name: str) -> float:
    try:
        value = float(text.strip())
    except ValueError as exc:
        raise UsageError(f'{name} must be a number, not "{text}"') from exc
    if not math.isfinite(value):
        raise UsageError(f'{name} must be a finite number, not "{text}"')
    return value


def bool_argument(text: str, name: str) -> bool:
    lowered = text.strip().lower()
    if lowered in ("true", "1", "yes"):
        return True
    if lowered in ("false", "0", "no"):
        return False
    raise UsageError(f'{name} must be "true" or "false", not "{text}"')
