"""Where faster-whisper models come from: names the user knows, folders in the standard Hugging
Face cache, and a download with visible progress the first time a model is used."""

from __future__ import annotations

import threading
from fnmatch import fnmatch
from pathlib import Path

from ..errors import InvalidInput, ProcessingError
from .progress import Progress

# The names the editor offers; faster-whisper's other names (tiny.en, large-v2, ...) map the
# same way.
MODEL_NAMES = ("tiny", "base", "small", "medium", "large-v3")
DEFAULT_MODEL = "base"
HUB_PREFIX = "Systran/faster-whisper-"
# What faster-whisper needs of a model repository; the rest (READMEs, other formats) is skipped.
MODEL_FILES = ["config.json", "preprocessor_config.json", "model.bin", "tokenizer.json", "vocabulary.*"]
# How often the size of a running download is read off the disk.
POLL_SECONDS = 0.25


class ModelUnavailable(ProcessingError):
    """A Whisper model is neither in the cache nor downloadable; the built-in recogniser is the
    way on, which the editor offers."""


def repo_id(model_name: str) -> str:
    """"base" → "Systran/faster-whisper-base"; an "owner/name" stays as it is."""
    name = model_name.strip()
    if not name:
        raise InvalidInput("No speech model was named")
    return name if "/" in name else HUB_PREFIX + name


def locate_model(model_name: str, progress: Progress) -> str:
    """The folder of the model: a folder the user named, else the cached copy (no network is
    touched), else a fresh download reported as `download` events."""
    if Path(model_name).is_absolute():
        if Path(model_name, "model.bin").is_file():
            return model_name
        raise ModelUnavailable(f'Speech model "{model_name}" could not be loaded: no model.bin in that folder')
    from huggingface_hub import snapshot_download

    repo = repo_id(model_name)
    try:
        return snapshot_download(repo, allow_patterns=MODEL_FILES, local_files_only=True)
    except Exception:  # not in the cache (or a broken entry): fetch it
        pass
    try:
        return download_with_progress(repo, model_name, progress)
    except Exception as exc:
        raise ModelUnavailable(f'Speech model "{model_name}" could not be downloaded: {hub_failure_reason(exc)}') from exc


def download_with_progress(
    repo: str, model_name: str, progress: Progress, cache_dir: str | None = None, patterns: list[str] = MODEL_FILES
) -> str:
    """snapshot_download of the files matching `patterns`, with the bytes on disk reported
    against their total size while it runs. The size is read off the cache folder, which holds partial files under their final
    blob's name plus ".incomplete"."""
    from huggingface_hub import snapshot_download
    from huggingface_hub.constants import HF_HUB_CACHE
    from huggingface_hub.file_download import repo_folder_name

    total = download_size(repo, patterns)
    blobs = Path(cache_dir or HF_HUB_CACHE) / repo_folder_name(repo_id=repo, repo_type="model") / "blobs"
    already = folder_bytes(blobs)

    def report() -> None:
        progress({"stage": "download", "model": model_name, "done": min(total, folder_bytes(blobs) - already), "total": total})

    finished = threading.Event()

    def watch() -> None:
        while not finished.wait(POLL_SECONDS):
            report()

    watcher = threading.Thread(target=watch, name="download-progress", daemon=True)
    watcher.start()
    try:
        folder = snapshot_download(repo, allow_patterns=patterns, cache_dir=cache_dir)
    finally:
        finished.set()
        watcher.join()
    progress({"stage": "download", "model": model_name, "done": total, "total": total})
    return folder


def download_size(repo: str, patterns: list[str] = MODEL_FILES) -> int:
    """Bytes of the files a download fetches; 0 when the hub does not say. The listing may
    leave sizes out (caching proxies do), so those are asked for file by file."""
    from huggingface_hub import HfApi, get_hf_file_metadata, hf_hub_url

    total = 0
    for sibling in HfApi().model_info(repo, files_metadata=True).siblings or []:
        if not any(fnmatch(sibling.rfilename, p) for p in patterns):
            continue
        size = sibling.size
        if size is None:
            try:
                size = get_hf_file_metadata(hf_hub_url(repo, sibling.rfilename)).size
            except Exception:  # noqa: BLE001 - the total is then a lower bound
                size = 0
        total += size or 0
    return total


def folder_bytes(folder: Path) -> int:
    """Bytes of the regular files directly in `folder` (0 when it does not exist yet)."""
    total = 0
    try:
        entries = list(folder.iterdir())
    except OSError:
        return 0
    for entry in entries:
        try:
            if entry.is_file():
                total += entry.stat().st_size
        except OSError:  # a partial file renamed meanwhile
            continue
    return total


def hub_failure_reason(exc: BaseException) -> str:
    """What went wrong, in words: the hub's HTTP status when it answered, else the client's
    first line (a refused connection, a name that does not resolve)."""
    seen: BaseException | None = exc
    while seen is not None:
        status = getattr(getattr(seen, "response", None), "status_code", None)
        if isinstance(status, int):
            if status in (401, 403, 404):
                return f"the model hub answered HTTP {status} (no such model, or this network does not allow it)"
            return f"the model hub answered HTTP {status}"
        seen = seen.__cause__ or seen.__context__
    text = str(exc).strip().splitlines()
    return f"the model hub could not be reached ({text[0] if text else type(exc).__name__})"
