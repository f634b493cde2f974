"""ai_provider.py against small stand-in provider servers on 127.0.0.1."""

import json

import pytest
from fake_provider import FakeProvider
from quillora_backend.ai_providers import build_completion, redact
from quillora_backend.errors import ProcessingError

KEY = "sk-test-abcdefghijklmnop1234"
KEY_JSON = json.dumps({"api_key": KEY})


@pytest.fixture
def provider():
    fake = FakeProvider()
    yield fake
    fake.close()


def complete(script, prompt, provider_name, model="null", key=None, url="null", system="null", temperature="0.3"):
    stdin = json.dumps({"api_key": key})
    return script("ai_provider.py", "complete", prompt, provider_name, model, url, system, temperature, stdin=stdin)


def test_ollama_chat(script, provider):
    provider.routes["/api/chat"] = (200, {"message": {"role": "assistant", "content": "um, uh"}, "done": True})
    run = complete(script, "Find fillers", "ollama", "llama3", None, provider.url + "/", "Be brief", "0")
    assert run.json() == {"response": "um, uh"}
    body = provider.requests[0]["body"]
    assert body["model"] == "llama3" and body["stream"] is False and body["options"] == {"temperature": 0}
    assert body["messages"] == [{"role": "system", "content": "Be brief"}, {"role": "user", "content": "Find fillers"}]


def test_openai_chat_completions(script, provider):
    provider.routes["/v1/chat/completions"] = (200, {"choices": [{"message": {"role": "assistant", "content": "Sure."}}]})
    run = complete(script, "Hi", "openai", "gpt-4o", KEY, provider.url + "/v1", "null", "1")
    assert run.json() == {"response": "Sure."}
    request = provider.requests[0]
    assert request["headers"]["authorization"] == f"Bearer {KEY}"
    assert request["body"] == {"model": "gpt-4o", "messages": [{"role": "user", "content": "Hi"}], "temperature": 1.0}


def test_claude_messages(script, provider):
    provider.routes["/v1/messages"] = (200, {"content": [{"type": "text", "text": "Part one. "}, {"type": "text", "text": "Part two."}]})
    run = complete(script, "Hi", "claude", "null", KEY, provider.url, "You edit videos.", "0.7")
    assert run.json() == {"response": "Part one. Part two."}
    request = provider.requests[0]
    assert request["headers"]["x-api-key"] == KEY and request["headers"]["anthropic-version"]
    body = request["body"]
    assert body["system"] == "You edit videos." and body["temperature"] == 0.7
    assert body["model"] == "claude-sonnet-4-20250514" and body["max_tokens"] > 0


def test_a_refused_key_fails_with_the_providers_message_and_never_shows_the_key(script, provider):
    message = f"Incorrect API key provided: {KEY}. You can find your API key at the dashboard."
    provider.routes["/v1/chat/completions"] = (401, {"error": {"message": message, "type": "invalid_request_error"}})
    run = complete(script, "Hi", "openai", "gpt-4o", KEY, provider.url + "/v1")
    error = run.error()
    assert "HTTP 401" in error and "Incorrect API key provided" in error
    assert KEY not in error and "abcdefghijklmnop" not in error


def test_ollama_missing_model_message(script, provider):
    provider.routes["/api/chat"] = (404, {"error": "model 'nope' not found, try pulling it first"})
    assert "model 'nope' not found" in complete(script, "Hi", "ollama", "nope", None, provider.url).error()


def test_an_answer_without_text_is_an_error(script, provider):
    provider.routes["/api/chat"] = (200, {"done": True})
    assert "without a reply text" in complete(script, "Hi", "ollama", "x", None, provider.url).error()


def test_redirects_are_not_followed(script, provider):
    provider.routes["/v1/messages"] = (302, {})
    assert "HTTP 302" in complete(script, "Hi", "claude", "null", KEY, provider.url).error()
    assert len(provider.requests) == 1


@pytest.mark.parametrize(
    "args, stdin, message",
    [
        (["Hi", "gemini"], None, 'Unknown provider "gemini"'),
        (["Hi", "openai"], None, "needs an API key"),
        (["Hi", "claude"], '{"api_key": ""}', "needs an API key"),
        (["Hi", "ollama", "null", "http://127.0.0.1:9"], None, "Could not reach Ollama"),
        (["Hi", "ollama", "null", "http://127.0.0.1:9"], None, "Start Ollama, or choose Built-in (offline)"),
        (["Hi", "openai", "null", "http://127.0.0.1:9"], KEY_JSON, "or choose Built-in (offline) in Settings › AI"),
        (["Hi", "ollama", "null", "file:///etc/passwd"], None, "not an http"),
        (["Hi", "ollama", "null", "null", "null", "warm"], None, "temperature must be a number"),
        (["Hi", "openai"], KEY, "not a JSON object of secrets"),
    ],
)
def test_completion_errors(script, args, stdin, message):
    error = script("ai_provider.py", "complete", *args, stdin=stdin).error()
    assert message in error and KEY not in error


def test_list_ollama_models(script, provider):
    provider.routes["/api/tags"] = (200, {"models": [{"name": "llama3:latest"}, {"name": "mistral:7b"}]})
    assert script("ai_provider.py", "list_ollama_models", provider.url).json() == {"models": ["llama3:latest", "mistral:7b"]}
    assert provider.requests[0]["method"] == "GET"


def test_list_ollama_models_unreachable_is_an_error_not_an_empty_list(script):
    assert "Could not reach Ollama" in script("ai_provider.py", "list_ollama_models", "http://127.0.0.1:9").error()


def test_the_default_endpoints_and_models():
    request = build_completion("OpenAI", "p", None, KEY, None, None, 0.3)
    assert request.url == "https://api.openai.com/v1/chat/completions" and request.body["model"] == "gpt-4o"
    assert build_completion("ollama", "p", "", None, None, None, 0.3).url == "http://localhost:11434/api/chat"
    assert build_completion("claude", "p", None, KEY, None, None, 0.3).url == "https://api.anthropic.com/v1/messages"
    with pytest.raises(ProcessingError):
        build_completion("claude", "p", None, None, None, None, 0.3)


def test_redact():
    assert redact(f"bad key {KEY}", KEY) == "bad key ***"
    assert redact("Incorrect API key provided: sk-abc1****wxyz.", None) == "Incorrect API key provided: ***."
