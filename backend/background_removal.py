"""Background replacement: `background_removal.py is_available` or
`background_removal.py remove_background_on_export <input> <output> <blur|color|image> <value>`.

The value is a colour such as #00FF00 for "color" and an image path for "image". Needs MediaPipe.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import background  # noqa: E402
from quillora_backend.cli import Command, main  # noqa: E402

COMMANDS = {
    "is_available": Command((), background.is_available),
    "remove_background_on_export": Command(
        ("input_path", "output_path", "replacement", "replacement_value"),
        background.remove_background_on_export,
    ),
}

if __name__ == "__main__":
    sys.exit(main("background_removal.py", COMMANDS))
