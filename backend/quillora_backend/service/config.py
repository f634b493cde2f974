"""Settings of the processing service, read from the environment."""

from __future__ import annotations

import os
from dataclasses import dataclass, field

DEFAULT_PORT = 8000
APP_ORIGIN = "quillora://app"
# Language-model requests carry the whole transcript: a 5-hour recording is about 45,000
# words, some 3 MB as JSON. Anything far beyond that is not from the editor.
MAX_BODY_BYTES = 32 * 1024 * 1024
SECRET_VARIABLE = "QUILLORA_SERVICE_SECRET"
# The launcher makes 64 hex digits (256 random bits); anything shorter than 128 bits' worth of
# hex could be guessed by a local process trying secrets as fast as the service answers.
MIN_SECRET_LENGTH = 32


@dataclass(frozen=True)
class ServiceConfig:
    port: int = DEFAULT_PORT
    speech_model: str = "base"
    ollama_url: str = "http://localhost:11434"
    # Every request but /health must carry it; kept out of repr so it never reaches a log.
    secret: str = field(default="", repr=False)

    @property
    def allowed_hosts(self) -> frozenset[str]:
        return frozenset({f"127.0.0.1:{self.port}", f"localhost:{self.port}"})


def from_environment() -> ServiceConfig:
    port_text = os.environ.get("QUILLORA_SERVICE_PORT", str(DEFAULT_PORT))
    try:
        port = int(port_text)
    except ValueError:
        raise SystemExit(f"QUILLORA_SERVICE_PORT must be a port number, not {port_text!r}") from None
    if not 0 < port < 65536:
        raise SystemExit(f"QUILLORA_SERVICE_PORT must be between 1 and 65535, not {port}")
    return ServiceConfig(
        port=port,
        secret=secret_from_environment(),
        speech_model=os.environ.get("QUILLORA_SPEECH_MODEL", "base"),
        ollama_url=os.environ.get("QUILLORA_OLLAMA_URL", "http://localhost:11434"),
    )


def secret_from_environment() -> str:
    """The per-launch secret shared with the editor; without one the service would answer any
    local process, so it refuses to start."""
    secret = os.environ.get(SECRET_VARIABLE, "")
    if secret == "":
        raise SystemExit(
            f"{SECRET_VARIABLE} is not set: the service refuses to run open to every local process."
            " Start it with `make run` or `make service`, which make a secret and hand it over."
        )
    if len(secret) < MIN_SECRET_LENGTH or not secret.isascii() or not secret.isprintable():
        raise SystemExit(
            f"{SECRET_VARIABLE} must be at least {MIN_SECRET_LENGTH} printable ASCII characters"
            " (`make service` makes a suitable one)"
        )
    return secret
