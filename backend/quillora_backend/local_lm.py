"""The built-in language model: a small instruction-tuned model run on this machine's CPU.

The model comes from the Hugging Face hub by name (the cached copy first, else a download with
its bytes reported) as safetensors weights. On first use those are turned into CTranslate2's
decoder layout, quantised to 8 bits, and kept in a folder beside the download inside the hub
cache entry, so one entry holds everything and deleting it in Manage Models frees it all. The
weights are read straight from the safetensors file with numpy (bfloat16 widened by hand, as
numpy has no such type), so no deep-learning framework is needed.

Only Llama-style chat models (SmolLM2's family) are supported: their layout and the ChatML
prompt form are all this module knows.
"""

from __future__ import annotations

import json
import os
import shutil
import struct
import threading
from dataclasses import dataclass
from pathlib import Path
from typing import Any

import numpy as np

from .errors import ProcessingError
from .speech.progress import Progress, no_progress
from .speech.whisper_engine import recognition_threads  # CTranslate2's thread limit holds here too
from .speech.whisper_models import download_with_progress, folder_bytes, hub_failure_reason

# Chosen on quality and speed for a 2-core machine (see bench/ai): SmolLM2-1.7B writes titles
# that name the point (135M echoes the excerpt or invents a story, 360M is in between), tells a
# story or a point from housekeeping at least as well as the smaller ones, and takes about 15 s
# for a 1-hour transcript's shortlist; the cost is a 3.4 GB download and 2.3 GiB while it runs.
# QUILLORA_LOCAL_LM names another repository of the same family (tests use 135M).
DEFAULT_REPO = "HuggingFaceTB/SmolLM2-1.7B-Instruct"
SMALLEST_REPO = "HuggingFaceTB/SmolLM2-135M-Instruct"
MODEL_ENV = "QUILLORA_LOCAL_LM"
SOURCE_FILES = ["config.json", "generation_config.json", "model.safetensors", "tokenizer.json", "tokenizer_config.json"]
# The converted copy, inside the hub cache entry of the repository.
CONVERTED_FOLDER = "quillora-ct2-int8"
# Prompts longer than this are cut from the front; SmolLM2 was trained with 8k positions.
MAX_PROMPT_TOKENS = 6000
DEFAULT_MAX_ANSWER_TOKENS = 512
# Prompts decoded together. Each holds its attention cache (SmolLM2-1.7B: about 0.4 MB a token),
# so twelve 400-token prompts at once took 3.2 GiB at peak, four at a time 2.3 GiB, and no longer.
BATCH = 4

_SAFETENSORS_TYPES = {"F32": np.float32, "F16": np.float16, "BF16": np.uint16}


class LocalModelUnavailable(ProcessingError):
    """The built-in model is neither cached nor downloadable, or cannot be loaded."""


@dataclass(frozen=True)
class ModelStatus:
    """What Settings shows of the built-in model."""

    repo: str
    name: str
    ready: bool  # converted and loadable without a download
    size_bytes: int  # on disk when downloaded, else what a download would take (0 when unknown)
    downloading: bool
    done_bytes: int
    total_bytes: int

    def as_json(self) -> dict[str, Any]:
        return {
            "repo": self.repo, "name": self.name, "ready": self.ready, "sizeBytes": self.size_bytes,
            "downloading": self.downloading, "doneBytes": self.done_bytes, "totalBytes": self.total_bytes,
        }  # fmt: skip


# QUILLORA_LOCAL_LM=none turns the model off: clip suggestions use the heuristic alone.
TURNED_OFF = "none"


def chosen_repo(named: str | None = None) -> str:
    """The repository to use: one named by the caller, else QUILLORA_LOCAL_LM, else the default."""
    return (named or "").strip() or os.environ.get(MODEL_ENV, "").strip() or DEFAULT_REPO


def short_name(repo: str) -> str:
    return repo.rsplit("/", 1)[-1]


# Reading safetensors ----------------------------------------------------------------------


def read_safetensors(path: Path, into: type = np.float32) -> dict[str, np.ndarray]:
    """Every tensor of a safetensors file as `into` (float32 or float16): an 8-byte
    little-endian header length, a JSON header of dtype/shape/offsets, then the raw data."""
    with open(path, "rb") as file:
        (header_length,) = struct.unpack("<Q", file.read(8))
        header = json.loads(file.read(header_length))
        data = np.memmap(file, dtype=np.uint8, mode="r", offset=8 + header_length)
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        kind = _SAFETENSORS_TYPES.get(entry["dtype"])
        if kind is None:
            raise LocalModelUnavailable(f'The model file holds a tensor of type {entry["dtype"]}, which is not supported')
        start, end = entry["data_offsets"]
        raw = data[start:end].view(kind).reshape(entry["shape"])
        if entry["dtype"] == "BF16":  # the upper half of a float32
            tensors[name] = (raw.astype(np.uint32) << 16).view(np.float32).astype(into, copy=False)
        else:
            tensors[name] = raw.astype(into)
    return tensors


# Conversion -------------------------------------------------------------------------------


def convert(source: Path, target: Path) -> None:
    """Fill CTranslate2's decoder layout from a Llama-style checkpoint and save it, 8-bit."""
    from ctranslate2.specs import TransformerDecoderModelSpec, common_spec
    from tokenizers import Tokenizer

    config = json.loads((source / "config.json").read_text())
    if config.get("model_type") != "llama":
        raise LocalModelUnavailable(f'{source.name}: models of type "{config.get("model_type")}" are not supported')
    heads, heads_kv = config["num_attention_heads"], config.get("num_key_value_heads", config["num_attention_heads"])
    model = TransformerDecoderModelSpec.from_config(
        config["num_hidden_layers"], heads,
        activation=common_spec.Activation.SWISH, pre_norm=True, ffn_glu=True, rms_norm=True,
        rotary_dim=0, rotary_interleave=False, rotary_base=float(config.get("rope_theta", 10000.0)),
        num_heads_kv=None if heads_kv == heads else heads_kv,
    )  # fmt: skip
    # Half precision holds these weights to well within what 8 bits keep, and halves the memory
    # a conversion takes (SmolLM2-1.7B: a peak of 9.7 GiB in float32, 6.5 GiB so).
    weights = read_safetensors(source / "model.safetensors", np.float16)
    decoder = model.decoder
    decoder.scale_embeddings = False
    decoder.embeddings.weight = weights["model.embed_tokens.weight"]
    decoder.layer_norm.gamma = weights["model.norm.weight"]
    decoder.projection.weight = weights.get("lm_head.weight", weights["model.embed_tokens.weight"])
    for number, layer in enumerate(decoder.layer):
        prefix = f"model.layers.{number}"
        layer.self_attention.layer_norm.gamma = weights[f"{prefix}.input_layernorm.weight"]
        layer.ffn.layer_norm.gamma = weights[f"{prefix}.post_attention_layernorm.weight"]
        # Queries, keys and values are one projection in CTranslate2, stacked on the output axis.
        layer.self_attention.linear[0].weight = np.concatenate(
            [weights[f"{prefix}.self_attn.{p}_proj.weight"] for p in ("q", "k", "v")]
        )
        layer.self_attention.linear[1].weight = weights[f"{prefix}.self_attn.o_proj.weight"]
        layer.ffn.linear_0.weight = weights[f"{prefix}.mlp.gate_proj.weight"]
        layer.ffn.linear_0_noact.weight = weights[f"{prefix}.mlp.up_proj.weight"]
        layer.ffn.linear_1.weight = weights[f"{prefix}.mlp.down_proj.weight"]

    tokenizer = Tokenizer.from_file(str(source / "tokenizer.json"))
    tokens = [f"<unused_{i}>" for i in range(config["vocab_size"])]
    for token, index in tokenizer.get_vocab(with_added_tokens=True).items():
        if index < len(tokens):
            tokens[index] = token
    model.register_vocabulary(tokens)
    special = json.loads((source / "tokenizer_config.json").read_text())
    model.config.bos_token = _token_text(special.get("bos_token")) or tokens[config.get("bos_token_id", 1)]
    model.config.eos_token = _token_text(special.get("eos_token")) or tokens[config.get("eos_token_id", 2)]
    model.config.unk_token = _token_text(special.get("unk_token")) or ""
    model.config.layer_norm_epsilon = config.get("rms_norm_eps", 1e-5)
    model.validate()
    model.optimize(quantization="int8")
    model.save(str(target))
    shutil.copyfile(source / "tokenizer.json", target / "tokenizer.json")


def _token_text(value: Any) -> str | None:
    if isinstance(value, dict):
        value = value.get("content")
    return value if isinstance(value, str) and value else None


# Finding the model --------------------------------------------------------------------------


class _Downloads:
    """The download in progress, for the status Settings and the AI panel poll."""

    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.progress: dict[str, tuple[int, int]] = {}

    def report(self, repo: str, done: int, total: int) -> None:
        with self.lock:
            self.progress[repo] = (done, total)

    def finish(self, repo: str) -> None:
        with self.lock:
            self.progress.pop(repo, None)

    def of(self, repo: str) -> tuple[int, int] | None:
        with self.lock:
            return self.progress.get(repo)


_DOWNLOADS = _Downloads()


def _cache_entry(snapshot: Path) -> Path:
    """models--owner--name/snapshots/<revision> → models--owner--name."""
    return snapshot.parent.parent


def _cached_snapshot(repo: str) -> Path | None:
    from huggingface_hub import snapshot_download

    try:
        folder = Path(snapshot_download(repo, allow_patterns=SOURCE_FILES, local_files_only=True))
    except Exception:  # not in the cache, or a broken entry
        return None
    # A download that was cut off leaves a snapshot without some of its files.
    return folder if all((folder / name).is_file() for name in SOURCE_FILES) else None


def entry_folder(repo: str) -> Path:
    """The repository's folder in the standard hub cache, whether or not it exists yet."""
    from huggingface_hub.constants import HF_HUB_CACHE
    from huggingface_hub.file_download import repo_folder_name

    return Path(HF_HUB_CACHE) / repo_folder_name(repo_id=repo, repo_type="model")


def locate(repo: str, progress: Progress = no_progress) -> Path:
    """The converted model's folder: made from the cached weights, else from a fresh download
    reported as `download` events (and through `status` meanwhile)."""
    converted = entry_folder(repo) / CONVERTED_FOLDER
    if (converted / "model.bin").is_file():
        return converted
    snapshot = _cached_snapshot(repo)
    if snapshot is None:

        def watched(event: dict[str, Any]) -> None:
            _DOWNLOADS.report(repo, int(event.get("done") or 0), int(event.get("total") or 0))
            progress(event)

        _DOWNLOADS.report(repo, 0, 0)
        try:
            snapshot = Path(download_with_progress(repo, short_name(repo), watched, patterns=SOURCE_FILES))
        except Exception as exc:
            raise LocalModelUnavailable(f'Language model "{short_name(repo)}" could not be downloaded: {hub_failure_reason(exc)}') from exc
        finally:
            _DOWNLOADS.finish(repo)
    converted = _cache_entry(snapshot) / CONVERTED_FOLDER
    # Each process converts into a folder of its own: the service and a script (ai_complete)
    # may both meet the model unconverted, and one must not delete what the other is writing.
    partial = converted.with_name(f"{converted.name}.partial-{os.getpid()}")
    shutil.rmtree(partial, ignore_errors=True)
    try:
        partial.mkdir(parents=True)
        convert(snapshot, partial)
    except Exception as exc:
        shutil.rmtree(partial, ignore_errors=True)
        if isinstance(exc, LocalModelUnavailable):
            raise
        raise LocalModelUnavailable(f'Language model "{short_name(repo)}" could not be prepared: {exc}') from exc
    if not (converted / "model.bin").is_file():
        shutil.rmtree(converted, ignore_errors=True)
        try:
            partial.rename(converted)
        except OSError:
            if not (converted / "model.bin").is_file():  # not another process's finished copy
                raise
    shutil.rmtree(partial, ignore_errors=True)
    return converted


def status(repo: str | None = None) -> ModelStatus:
    """What is on disk for the model, without touching the network."""
    repo = chosen_repo(repo)
    entry = entry_folder(repo)
    converted = entry / CONVERTED_FOLDER
    ready = (converted / "model.bin").is_file()
    size = folder_bytes(entry / "blobs") + (folder_bytes(converted) if ready else 0)
    running = _DOWNLOADS.of(repo)
    done, total = running or (0, 0)
    return ModelStatus(repo, short_name(repo), ready, size, running is not None, done, total)


# Running the model --------------------------------------------------------------------------


@dataclass(frozen=True)
class ChatTurn:
    role: str  # "system", "user" or "assistant"
    text: str


class LocalModel:
    """One loaded model. CTranslate2 runs one request at a time on its threads; calls from
    several service requests queue on the lock rather than fight for the cores."""

    def __init__(self, folder: Path, repo: str) -> None:
        import ctranslate2
        from tokenizers import Tokenizer

        self.repo = repo
        self.name = short_name(repo)
        self._generator = ctranslate2.Generator(str(folder), device="cpu", compute_type="int8", intra_threads=recognition_threads())
        self._tokenizer = Tokenizer.from_file(str(folder / "tokenizer.json"))
        self._lock = threading.Lock()

    def prompt_tokens(self, turns: list[ChatTurn]) -> list[str]:
        """The ChatML form SmolLM2 was tuned on, ending where the assistant's answer begins."""
        text = "".join(f"<|im_start|>{t.role}\n{t.text}<|im_end|>\n" for t in turns) + "<|im_start|>assistant\n"
        tokens = self._tokenizer.encode(text, add_special_tokens=False).tokens
        return tokens[-MAX_PROMPT_TOKENS:]

    def chat(self, turns: list[ChatTurn], max_tokens: int = DEFAULT_MAX_ANSWER_TOKENS, temperature: float = 0.0) -> str:
        return self.chat_many([turns], max_tokens, temperature)[0]

    def chat_many(self, prompts: list[list[ChatTurn]], max_tokens: int, temperature: float = 0.0) -> list[str]:
        """One answer per prompt, decoded together in one batch."""
        if not prompts:
            return []
        sampling = {"sampling_topk": 1} if temperature <= 0 else {"sampling_topk": 40, "sampling_temperature": temperature}
        with self._lock:
            results = self._generator.generate_batch(
                [self.prompt_tokens(turns) for turns in prompts],
                max_length=max_tokens, include_prompt_in_result=False, end_token="<|im_end|>", max_batch_size=BATCH,
                repetition_penalty=1.1, **sampling,
            )  # fmt: skip
        return [self._tokenizer.decode(r.sequences_ids[0], skip_special_tokens=True).strip() for r in results]

    def choice_probabilities(self, prompts: list[list[ChatTurn]], choices: str) -> list[list[float]]:
        """For questions answered with one letter of `choices` ("ABCDE"): the model's
        probability of each letter, read off the first answer token's scores."""
        if not prompts:
            return []
        ids = [self._tokenizer.token_to_id(letter) for letter in choices]
        with self._lock:
            results = self._generator.generate_batch(
                [self.prompt_tokens(turns) for turns in prompts],
                max_length=1, include_prompt_in_result=False, return_logits_vocab=True, max_batch_size=BATCH,
            )  # fmt: skip
        chances = []
        for result in results:
            logits = np.asarray(result.logits[0]).reshape(-1)[ids].astype(np.float64)
            weights = np.exp(logits - logits.max())
            chances.append([float(w) for w in weights / weights.sum()])
        return chances


_LOADED: dict[str, LocalModel] = {}
_LOADING = threading.Lock()


def load(repo: str | None = None, progress: Progress = no_progress) -> LocalModel:
    """The model, loaded once per process (downloaded and converted first when needed)."""
    repo = chosen_repo(repo)
    if repo.lower() == TURNED_OFF:
        raise LocalModelUnavailable(f"The built-in language model is turned off ({MODEL_ENV}={repo})")
    if "/" not in repo:
        raise LocalModelUnavailable(f'"{repo}" is not a model name of the form owner/name')
    with _LOADING:
        if repo not in _LOADED:
            folder = locate(repo, progress)
            try:
                _LOADED[repo] = LocalModel(folder, repo)
            except Exception as exc:
                raise LocalModelUnavailable(f'Language model "{short_name(repo)}" could not be loaded: {exc}') from exc
        return _LOADED[repo]


def complete(prompt: str, model_name: str | None, system_prompt: str | None, temperature: float) -> str:
    """One answer to one prompt, as the other providers give it."""
    model = load(model_name)
    turns = ([ChatTurn("system", system_prompt)] if system_prompt else []) + [ChatTurn("user", prompt)]
    return model.chat(turns, temperature=temperature)
