"""Speech recognition: `transcribe.py <media file> <model name> [language]`.

Prints one TranscriptionResult as JSON: the words with their times and confidence, the
segments (split at pauses) and the language. An empty or absent language means detect it.
The model is a Whisper model's name (tiny, base, small, medium, large-v3), a folder holding
one, or "pocketsphinx" for the built-in recogniser. While it works it writes progress lines
to standard error (see quillora_backend/speech/progress.py). SIGTERM stops it cleanly.
"""

import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "backend"))

from quillora_backend.cli import Command, run_command  # noqa: E402
from quillora_backend.speech import transcribe_file  # noqa: E402
from quillora_backend.speech.progress import StderrProgress  # noqa: E402


def _transcribe(file_path: str, model_name: str, language: str = ""):
    return transcribe_file(file_path, model_name, language or None, progress=StderrProgress())


def _stop(signum, frame):
    # Unwinds like Ctrl+C: temporary files are removed and ffmpeg children are ended.
    raise KeyboardInterrupt


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, _stop)
    command = Command(("file_path", "model_name", "language"), _transcribe, optional=1)
    sys.exit(run_command("transcribe.py", command, sys.argv[1:]))
