"""The command-line contract shared by every script."""

import io
import json

import pytest
from quillora_backend.cli import Command, UsageError, read_secrets, run_command
from quillora_backend.errors import ProcessingError


@pytest.mark.parametrize(
    "script_name, args, expected",
    [
        ("video_editor.py", [], "no subcommand"),
        ("video_editor.py", ["explode"], 'unknown subcommand "explode"'),
        ("caption_generator.py", ["generate_srt", "[]"], "expected arguments"),
        ("audio_cleaner.py", ["is_deepfilter_available", "extra"], "expected arguments"),
        ("ai_provider.py", ["complete"], "expected arguments"),
    ],
)
def test_usage_errors_exit_2_with_a_message(script, script_name, args, expected):
    run = script(script_name, *args)
    assert run.status == 2
    assert expected in run.error()


def test_library_output_never_reaches_stdout(capfd):
    def noisy() -> dict:
        print("progress 50%")  # a library that prints
        import os

        os.write(1, b"C-level chatter\n")
        return {"ok": True}

    assert run_command("t", Command((), noisy), []) == 0
    out, err = capfd.readouterr()
    assert json.loads(out) == {"ok": True}
    assert "progress 50%" in err and "C-level chatter" in err


@pytest.mark.parametrize(
    "raised, status",
    [(ProcessingError("Input file not found: /x"), 1), (RuntimeError("boom"), 1)],
)
def test_failures_print_one_line_and_no_json(capfd, raised, status):
    def failing() -> dict:
        raise raised

    assert run_command("prog", Command((), failing), []) == status
    out, err = capfd.readouterr()
    assert out == ""
    assert err.startswith("prog: ") and str(raised) in err and err.count("\n") == 1


def test_a_nan_in_the_result_is_a_failure_not_invalid_json(capfd):
    assert run_command("prog", Command((), lambda: {"x": float("nan")}), []) != 0
    assert capfd.readouterr().out == ""


def test_scripts_work_from_any_working_directory(script, tmp_path, tone):
    assert script("video_editor.py", "get_video_info", str(tone), cwd=tmp_path).json()["codec"] == "pcm_s16le"


@pytest.mark.parametrize(
    "text, expected",
    [
        ("", None),
        (" \n", None),
        ("{}", None),
        ('{"api_key": null, "other": 1}', None),
        ('{"api_key": ""}', ""),
        ('{"api_key": "sk-1"}', "sk-1"),
    ],
)
def test_secrets_are_read_from_standard_input(text, expected):
    assert read_secrets(io.StringIO(text), ("api_key",)) == {"api_key": expected}


@pytest.mark.parametrize(
    "text, message",
    [("sk-1", "not a JSON object"), ('["sk-1"]', "not a JSON object"), ('{"api_key": 5}', "must be a text or null")],
)
def test_malformed_secrets_are_usage_errors_that_never_quote_the_input(text, message):
    with pytest.raises(UsageError) as raised:
        read_secrets(io.StringIO(text), ("api_key",))
    assert message in str(raised.value) and "sk-1" not in str(raised.value)
