"""Sending one prompt to a language model: the built-in one, a local Ollama, OpenAI or
Anthropic's Claude.

Only the standard library is used for HTTP. API keys go into request headers and nowhere
else: every message that leaves this module has them blanked out.
"""

from __future__ import annotations

import json
import re
import socket
import urllib.error
import urllib.parse
import urllib.request
from dataclasses import dataclass
from typing import Any, TypedDict

from .errors import InvalidInput, ProviderError

OLLAMA_URL = "http://localhost:11434"
OPENAI_URL = "https://api.openai.com/v1"
CLAUDE_URL = "https://api.anthropic.com"
CLAUDE_API_VERSION = "2023-06-01"
# The language model that runs inside this program (local_lm.py); no address or key.
BUILTIN = "builtin"
DEFAULT_MODELS = {"ollama": "llama3", "openai": "gpt-4o", "claude": "claude-sonnet-4-20250514"}
PROVIDER_NAMES = {"ollama": "Ollama", "openai": "OpenAI", "claude": "Claude"}
DEFAULT_TEMPERATURE = 0.3
# Claude requires an answer length; this is ample for filler lists and clip suggestions.
CLAUDE_MAX_TOKENS = 4096
# Local models on a CPU can take minutes for a long transcript; remote ones answer sooner.
COMPLETION_TIMEOUT_SECONDS = 600
LIST_TIMEOUT_SECONDS = 10
MESSAGE_LIMIT = 500
# Key-like tokens that a provider may echo back in part ("Incorrect API key provided: sk-ab***yz").
_KEY_LIKE = re.compile(r"\b(sk|pk|rk)-[A-Za-z0-9_\-*]{4,}")


class AICompleteResult(TypedDict):
    response: str


class OllamaModelsResult(TypedDict):
    models: list[str]


@dataclass(frozen=True)
class Request:
    url: str
    headers: dict[str, str]
    body: dict[str, Any] | None


# Building requests (pure) ----------------------------------------------------------------


def base_url(given: str | None, default: str) -> str:
    """The provider's address without a trailing slash; only http and https are accepted."""
    url = (given or "").strip() or default
    parsed = urllib.parse.urlparse(url)
    if parsed.scheme not in ("http", "https") or not parsed.netloc:
        raise InvalidInput(f'"{url}" is not an http:// or https:// address')
    return url.rstrip("/")


def _messages(prompt: str, system_prompt: str | None) -> list[dict[str, str]]:
    messages = [{"role": "system", "content": system_prompt}] if system_prompt else []
    return [*messages, {"role": "user", "content": prompt}]


def build_completion(
    provider: str,
    prompt: str,
    model: str | None,
    api_key: str | None,
    url: str | None,
    system_prompt: str | None,
    temperature: float,
) -> Request:
    key = provider.strip().lower()
    if key not in DEFAULT_MODELS:
        raise InvalidInput(
            f'Unknown provider "{provider}"; use one of: {", ".join([BUILTIN, *DEFAULT_MODELS])}'
        )
    chosen = (model or "").strip() or DEFAULT_MODELS[key]
    if key == "ollama":
        return Request(
            base_url(url, OLLAMA_URL) + "/api/chat",
            {"Content-Type": "application/json"},
            {
                "model": chosen,
                "messages": _messages(prompt, system_prompt),
                "stream": False,
                "options": {"temperature": temperature},
            },
        )
    default_url = OPENAI_URL if key == "openai" else CLAUDE_URL
    endpoint = base_url(url, default_url)
    if not api_key and endpoint == default_url:
        raise InvalidInput(f"{PROVIDER_NAMES[key]} needs an API key: add it in the AI settings")
    if key == "openai":
        headers = {"Content-Type": "application/json"}
        if api_key:
            headers["Authorization"] = f"Bearer {api_key}"
        return Request(
            endpoint + "/chat/completions",
            headers,
            {"model": chosen, "messages": _messages(prompt, system_prompt), "temperature": temperature},
        )
    headers = {"Content-Type": "application/json", "anthropic-version": CLAUDE_API_VERSION}
    if api_key:
        headers["x-api-key"] = api_key
    body: dict[str, Any] = {
        "model": chosen,
        "max_tokens": CLAUDE_MAX_TOKENS,
        "messages": [{"role": "user", "content": prompt}],
        "temperature": temperature,
    }
    if system_prompt:
        body["system"] = system_prompt
    return Request(endpoint + "/v1/messages", headers, body)


def read_completion(provider: str, answer: Any) -> str:
    """The reply text from a provider's JSON answer."""
    try:
        if provider == "ollama":
            text = answer["message"]["content"]
        elif provider == "openai":
            text = answer["choices"][0]["message"]["content"]
        else:
            text = "".join(
                block.get("text", "") for block in answer["content"] if block.get("type") == "text"
            )
    except (KeyError, IndexError, TypeError, AttributeError) as exc:
        raise ProviderError(
            f"{PROVIDER_NAMES[provider]} sent an answer without a reply text"
        ) from exc
    if not isinstance(text, str):
        raise ProviderError(f"{PROVIDER_NAMES[provider]} sent a reply that is not text")
    return text


def provider_message(body: bytes) -> str:
    """The explanation in a provider's error answer, or the start of the body."""
    text = body.decode("utf-8", errors="replace").strip()
    try:
        data = json.loads(text)
    except json.JSONDecodeError:
        return text[:MESSAGE_LIMIT]
    error = data.get("error") if isinstance(data, dict) else None
    if isinstance(error, dict) and isinstance(error.get("message"), str):
        return error["message"][:MESSAGE_LIMIT]
    if isinstance(error, str):
        return error[:MESSAGE_LIMIT]
    return text[:MESSAGE_LIMIT]


def redact(text: str, secret: str | None) -> str:
    if secret:
        text = text.replace(secret, "***")
    return _KEY_LIKE.sub("***", text)


# Talking to the provider ------------------------------------------------------------------


class _NoRedirect(urllib.request.HTTPRedirectHandler):
    """Provider APIs do not redirect; following one could carry the key to another host."""

    def redirect_request(self, req, fp, code, msg, headers, newurl):  # noqa: ANN001
        return None


def _opener(url: str) -> urllib.request.OpenerDirector:
    host = (urllib.parse.urlparse(url).hostname or "").lower()
    local = host in ("localhost", "::1") or host.startswith("127.")
    # A local Ollama is reached directly even when the environment names a web proxy.
    proxies = urllib.request.ProxyHandler({}) if local else urllib.request.ProxyHandler()
    return urllib.request.build_opener(proxies, _NoRedirect())


def _what_to_do(who: str) -> str:
    """What the user can do about a provider that cannot be reached."""
    if who == "Ollama":
        return "Start Ollama, or choose Built-in (offline) in Settings › AI, which needs no server"
    return f"Check the network connection and {who}'s address, or choose Built-in (offline) in Settings › AI"


def _send(request: Request, who: str, timeout: float, secret: str | None) -> Any:
    data = json.dumps(request.body).encode("utf-8") if request.body is not None else None
    http_request = urllib.request.Request(
        request.url, data=data, headers=request.headers, method="POST" if data is not None else "GET"
    )
    try:
        with _opener(request.url).open(http_request, timeout=timeout) as response:
            body = response.read()
    except urllib.error.HTTPError as exc:
        detail = provider_message(exc.read() or b"") or exc.reason
        raise ProviderError(redact(f"{who} refused the request (HTTP {exc.code}): {detail}", secret)) from None
    except urllib.error.URLError as exc:
        raise ProviderError(redact(f"Could not reach {who} at {request.url}: {exc.reason}. {_what_to_do(who)}", secret)) from None
    except (socket.timeout, TimeoutError):
        raise ProviderError(f"{who} did not answer within {timeout:g} seconds") from None
    except OSError as exc:
        raise ProviderError(redact(f"Could not reach {who} at {request.url}: {exc}. {_what_to_do(who)}", secret)) from None
    try:
        return json.loads(body.decode("utf-8", errors="replace"))
    except json.JSONDecodeError:
        raise ProviderError(f"{who} sent an answer that is not JSON") from None


def complete(
    prompt: str,
    provider: str,
    model: str | None = None,
    api_key: str | None = None,
    url: str | None = None,
    system_prompt: str | None = None,
    temperature: float = DEFAULT_TEMPERATURE,
) -> AICompleteResult:
    key = provider.strip().lower()
    if key == BUILTIN:
        from . import local_lm

        try:
            return AICompleteResult(response=local_lm.complete(prompt, model, system_prompt, temperature))
        except local_lm.LocalModelUnavailable as exc:
            raise ProviderError(f"{exc}. Choose another provider in Settings › AI, or try again when the model hub can be reached.") from exc
    request = build_completion(provider, prompt, model, api_key, url, system_prompt, temperature)
    answer = _send(request, PROVIDER_NAMES[key], COMPLETION_TIMEOUT_SECONDS, api_key)
    return AICompleteResult(response=read_completion(key, answer))


def list_ollama_models(url: str | None = None) -> OllamaModelsResult:
    request = Request(base_url(url, OLLAMA_URL) + "/api/tags", {}, None)
    answer = _send(request, "Ollama", LIST_TIMEOUT_SECONDS, None)
    models = answer.get("models") if isinstance(answer, dict) else None
    if not isinstance(models, list):
        raise ProviderError("Ollama sent a model list in an unknown form")
    return OllamaModelsResult(
        models=[m["name"] for m in models if isinstance(m, dict) and isinstance(m.get("name"), str)]
    )
