"""Language models: `ai_provider.py complete <prompt> <provider> <model> <base url>
<system prompt> <temperature>` (absent values as null), with the API key on standard input as
`{"api_key": "..."}`, or `ai_provider.py list_ollama_models [base url]`.
Providers: ollama, openai, claude."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import ai_providers  # noqa: E402
from quillora_backend.cli import Command, float_argument, main, optional_text  # noqa: E402


def _complete(
    prompt: str,
    provider: str,
    model: str = "null",
    url: str = "null",
    system_prompt: str = "null",
    temperature: str = "null",
    *,
    api_key: str | None,
) -> ai_providers.AICompleteResult:
    return ai_providers.complete(
        prompt,
        provider,
        optional_text(model),
        api_key,
        optional_text(url),
        optional_text(system_prompt),
        ai_providers.DEFAULT_TEMPERATURE
        if temperature == "null"
        else float_argument(temperature, "temperature"),
    )


def _list_models(url: str = "null") -> ai_providers.OllamaModelsResult:
    return ai_providers.list_ollama_models(optional_text(url))


COMMANDS = {
    "complete": Command(
        ("prompt", "provider", "model", "base_url", "system_prompt", "temperature"),
        _complete,
        optional=4,
        secrets=("api_key",),
    ),
    "list_ollama_models": Command(("base_url",), _list_models, optional=1),
}

if __name__ == "__main__":
    sys.exit(main("ai_provider.py", COMMANDS))
