"""Language-model endpoints: filler words, clip suggestions, the built-in model's state and the
Ollama model list."""

from __future__ import annotations

from typing import Any

from aiohttp import web

from .. import ai_providers, ai_tasks, local_lm, offline_ai
from . import fields
from .config import ServiceConfig
from ..waveform import waveform_file
from .grants import grants_of
from .media_routes import CONFIG_KEY, run_blocking

# Filler decisions should be stable; clip choices may vary a little.
FILLER_TEMPERATURE = 0.1
CLIP_TEMPERATURE = 0.4
DEFAULT_CLIP_SECONDS = 60.0


def _provider(body: dict[str, Any], temperature: float) -> ai_tasks.Complete:
    provider = fields.text(body, "provider")
    model = fields.text(body, "model", required=False)
    key = fields.text(body, "api_key", required=False)
    url = fields.text(body, "base_url", required=False)

    def complete(system_prompt: str, prompt: str) -> str:
        return ai_providers.complete(prompt, provider, model, key, url, system_prompt, temperature)["response"]

    return complete


def _is_builtin(body: dict[str, Any]) -> bool:
    """The built-in provider works here without a language model (offline_ai.py)."""
    return fields.text(body, "provider").strip().lower() == offline_ai.PROVIDER


def _words(body: dict[str, Any], timed: bool) -> list[ai_tasks.IndexedWord]:
    value = body.get("words")
    if not isinstance(value, list):
        raise fields.FieldError("words", "is required as a list")
    words = []
    for position, item in enumerate(value):
        where = f"words[{position}]"
        if not isinstance(item, dict):
            raise fields.FieldError(where, "must be an object")
        index = item.get("index")
        if isinstance(index, bool) or not isinstance(index, int) or index < 0:
            raise fields.FieldError(f"{where}.index", "must be a whole number")
        word = item.get("word")
        if not isinstance(word, str):
            raise fields.FieldError(f"{where}.word", "must be text")
        if timed:
            start = _time(item, "start", where)
            end = _time(item, "end", where)
            words.append(ai_tasks.IndexedWord(index, word, start, end))
        else:
            words.append(ai_tasks.IndexedWord(index, word))
    return words


def _time(item: dict[str, Any], key: str, where: str) -> float:
    try:
        return fields.number(item, key)
    except fields.FieldError:
        raise fields.FieldError(f"{where}.{key}", "must be a number") from None


async def filler_removal(request: web.Request) -> web.Response:
    body = await fields.json_body(request)
    fields.text(body, "transcript", required=False)
    words = _words(body, timed=False)
    custom = fields.text(body, "custom_filler_words", required=False)
    if _is_builtin(body):
        found = await run_blocking(offline_ai.detect_fillers, words, custom)
        return web.json_response({"fillerWords": found})
    complete = _provider(body, FILLER_TEMPERATURE)
    found = await run_blocking(ai_tasks.detect_fillers, words, custom, complete)
    return web.json_response({"fillerWords": found})


async def create_clip(request: web.Request) -> web.Response:
    body = await fields.json_body(request)
    fields.text(body, "transcript", required=False)
    words = _words(body, timed=True)
    target = fields.number(body, "target_duration", required=False, default=DEFAULT_CLIP_SECONDS)
    if _is_builtin(body):
        if target <= 0:
            raise fields.FieldError("target_duration", "must be above 0 seconds")
        loudness = await _loudness(request, body)
        answer = await run_blocking(offline_ai.clip_answer, words, target, local_lm.load, loudness)
        return web.json_response(answer)
    complete = _provider(body, CLIP_TEMPERATURE)
    clips = await run_blocking(ai_tasks.suggest_clips, words, target, complete)
    return web.json_response({"clips": clips})


async def _loudness(request: web.Request, body: dict[str, Any]) -> offline_ai.Loudness | None:
    """The speaker's loudness from the recording's waveform rendering, when the request names
    the media (`input_path`, a file the window opened); the clips are ranked without it
    otherwise."""
    given = fields.text(body, "input_path", required=False)
    if not given:
        return None
    path = fields.absolute_path(given, "input_path")
    grants_of(request).require_readable(path, "input_path")
    rendered = await run_blocking(waveform_file, path)
    return await run_blocking(offline_ai.Loudness.of_wav, rendered)


async def builtin_model(request: web.Request) -> web.Response:
    """What Settings shows of the built-in model: name, size, whether it is ready or being
    downloaded (bytes so far and in all)."""
    return web.json_response((await run_blocking(local_lm.status)).as_json())


async def ollama_models(request: web.Request) -> web.Response:
    config: ServiceConfig = request.app[CONFIG_KEY]
    listed = await run_blocking(ai_providers.list_ollama_models, config.ollama_url)
    return web.json_response(listed)


def add_routes(app: web.Application) -> None:
    app.router.add_post("/ai/filler-removal", filler_removal)
    app.router.add_post("/ai/create-clip", create_clip)
    app.router.add_get("/ai/ollama-models", ollama_models)
    app.router.add_get("/ai/builtin-model", builtin_model)
