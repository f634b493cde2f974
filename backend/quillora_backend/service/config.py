"""Settings of the processing service, read from the environment."""

from __future__ import annotations

import os
from dataclasses import dataclass

DEFAULT_PORT = 8000
APP_ORIGIN = "quillora://app"
# Language-model requests carry the whole transcript: a 5-hour recording is about 45,000
# words, some 3 MB as JSON. Anything far beyond that is not from the editor.
MAX_BODY_BYTES = 32 * 1024 * 1024


@dataclass(frozen=True)
class ServiceConfig:
    port: int = DEFAULT_PORT
    speech_model: str = "base"
    ollama_url: str = "http://localhost:11434"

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
        speech_model=os.environ.get("QUILLORA_SPEECH_MODEL", "base"),
        ollama_url=os.environ.get("QUILLORA_OLLAMA_URL", "http://localhost:11434"),
    )
