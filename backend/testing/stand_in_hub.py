"""A Hugging Face cache for tests in which Whisper models load by name without the network.

The hub here serves OpenAI's checkpoints but not the CTranslate2 conversions faster-whisper
downloads (Systran/faster-whisper-<name>). Tests that use a model by name get, in a private
cache, an entry laid out as the hub client lays out a download, whose files link to a model
converted by whisper_models.py. Nothing is written outside the test's own home folder.

Run `python backend/testing/stand_in_hub.py tiny base` to fill the cache the environment
names (HF_HUB_CACHE, else HF_HOME/hub, else XDG_CACHE_HOME/huggingface/hub); it prints the
hub folder, or exits 3 with the reason when it cannot (the model is not served, or the cache
lies outside HOME).
"""

from __future__ import annotations

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from testing.whisper_models import ModelNotServed, converted_whisper  # noqa: E402

# Any 40 hex digits: the hub client only needs refs/main to name the snapshot folder.
SNAPSHOT = "0" * 40
EXIT_NOT_PREPARED = 3


def hub_folder(environ: dict[str, str] = os.environ) -> Path:
    """Where the hub client in a process with `environ` looks for downloads."""
    if environ.get("HF_HUB_CACHE"):
        return Path(environ["HF_HUB_CACHE"])
    if environ.get("HF_HOME"):
        return Path(environ["HF_HOME"]) / "hub"
    cache = environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(cache) / "huggingface" / "hub"


def add_model(hub: Path, name: str, model: Path) -> Path:
    """An entry models--Systran--faster-whisper-<name> whose snapshot links to `model`'s files."""
    entry = hub / f"models--Systran--faster-whisper-{name}"
    snapshot = entry / "snapshots" / SNAPSHOT
    snapshot.mkdir(parents=True, exist_ok=True)
    for file in model.iterdir():
        link = snapshot / file.name
        if not link.is_symlink():
            link.symlink_to(file)
    (entry / "refs").mkdir(exist_ok=True)
    (entry / "refs" / "main").write_text(SNAPSHOT)
    return entry


def main(names: list[str]) -> int:
    hub = hub_folder()
    home = Path.home().resolve()
    if home not in hub.resolve().parents:
        print(f"the model cache {hub} lies outside the test home {home}", file=sys.stderr)
        return EXIT_NOT_PREPARED
    try:
        for name in names:
            add_model(hub, name, converted_whisper(name))
    except ModelNotServed as exc:
        print(str(exc), file=sys.stderr)
        return EXIT_NOT_PREPARED
    print(hub)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["tiny"]))
