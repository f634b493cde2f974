"""Speech cleaning: `audio_cleaner.py clean_audio <input> <output>` or
`audio_cleaner.py is_deepfilter_available`."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import audio_cleaning  # noqa: E402
from quillora_backend.cli import Command, main  # noqa: E402

COMMANDS = {
    "clean_audio": Command(("input_path", "output_path"), audio_cleaning.clean_audio),
    "is_deepfilter_available": Command((), audio_cleaning.is_deepfilter_available),
}

if __name__ == "__main__":
    sys.exit(main("audio_cleaner.py", COMMANDS))
