"""Where the shared real recording lies: beside the checkout, where the project's machines keep
the shared fixtures, or where QUILLORA_SHARED_DIR says. Tests that need it skip without it."""

from __future__ import annotations

import os
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
SPEECH = Path("fixtures") / "speech" / "jfk.flac"
# Words of jfk.flac (a public-domain recording of a speech, 11 s).
JFK_WORDS = "And so my fellow Americans, ask not what your country can do for you, ask what you can do for your country."


def real_speech() -> Path | None:
    """The real recording, or None when no shared folder holds it."""
    folders = [os.environ.get("QUILLORA_SHARED_DIR"), REPO_ROOT.parent / "shared", "/work/shared"]
    for folder in folders:
        if folder and (Path(folder) / SPEECH).is_file():
            return Path(folder) / SPEECH
    return None
