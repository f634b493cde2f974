"""Caption files: `caption_generator.py <subcommand> <arguments...>`.

generate_srt / generate_vtt: words (JSON), deleted indices (JSON or null), words per line.
generate_ass: the same and a style (JSON or null). save_captions: content, output path.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import captions  # noqa: E402
from quillora_backend.cli import (  # noqa: E402
    Command,
    int_argument,
    json_argument,
    main,
    optional_json_argument,
)


def _generator(kind: str):
    def run(words: str, deleted: str, per_line: str, style: str = "null") -> captions.CaptionContent:
        return captions.generate(
            kind,
            json_argument(words, "words"),
            optional_json_argument(deleted, "deleted indices"),
            int_argument(per_line, "words per line"),
            optional_json_argument(style, "style"),
        )

    return run


_PARAMS = ("words", "deleted_indices", "words_per_line")

COMMANDS = {
    "generate_srt": Command(_PARAMS, _generator("srt")),
    "generate_vtt": Command(_PARAMS, _generator("vtt")),
    "generate_ass": Command((*_PARAMS, "style"), _generator("ass"), optional=1),
    "save_captions": Command(("content", "output_path"), captions.save_captions),
}

if __name__ == "__main__":
    sys.exit(main("caption_generator.py", COMMANDS))
