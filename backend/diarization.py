"""Speaker labels: `diarization.py diarize_and_label <transcription JSON> <audio path>
<number of speakers or null> <use GPU: true|false>`, with the Hugging Face access token on
standard input as `{"hf_token": "..."}`.

Prints the transcription with a speaker on its words and segments. Needs pyannote.audio.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import diarization  # noqa: E402
from quillora_backend.cli import (  # noqa: E402
    Command,
    bool_argument,
    json_argument,
    main,
    optional_int_argument,
)


def _diarize(transcription: str, audio_path: str, speakers: str, use_gpu: str, *, hf_token: str | None):
    return diarization.diarize_and_label(
        json_argument(transcription, "transcription"),
        audio_path,
        hf_token,
        optional_int_argument(speakers, "number of speakers"),
        bool_argument(use_gpu, "use GPU"),
    )


COMMANDS = {
    "diarize_and_label": Command(
        ("transcription", "audio_path", "num_speakers", "use_gpu"), _diarize, secrets=("hf_token",)
    ),
}

if __name__ == "__main__":
    sys.exit(main("diarization.py", COMMANDS))
