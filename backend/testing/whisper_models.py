"""Whisper models for tests and benchmarks, in the CTranslate2 form faster-whisper loads.

Users get ready-made CTranslate2 models from the hub (Systran/faster-whisper-<name>). Where
only OpenAI's original checkpoints are served (openai/whisper-<name>, safetensors), this
converts one once into a folder kept between runs, reading the weights with safetensors and
filling CTranslate2's Whisper model layout with numpy arrays, so no deep-learning framework is
needed. faster-whisper loads such a folder by its path.

Run `python backend/testing/whisper_models.py tiny` to print the folder (made if missing).
"""

from __future__ import annotations

import json
import shutil
import sys
from pathlib import Path

import numpy as np

REPO_ROOT = Path(__file__).resolve().parents[2]
# Converted models live here, outside version control, and are reused by every later run.
MODELS_ROOT = REPO_ROOT / ".cache" / "speech-models"
# The files faster-whisper reads beside the converted weights.
TOKENIZER_FILES = ("tokenizer.json", "preprocessor_config.json")
SOURCE_FILES = ["config.json", "generation_config.json", "model.safetensors", *TOKENIZER_FILES]


class ModelNotServed(Exception):
    """The hub does not serve the checkpoint (refused, missing, or no network)."""


def converted_whisper(name: str, root: Path = MODELS_ROOT) -> Path:
    """The folder of openai/whisper-<name> converted for CTranslate2, made on first use."""
    target = root / f"whisper-{name}"
    if (target / "model.bin").is_file():
        return target
    source = _download(f"openai/whisper-{name}")
    partial = target.with_name(target.name + ".partial")
    shutil.rmtree(partial, ignore_errors=True)
    partial.mkdir(parents=True)
    _convert(source, partial)
    shutil.rmtree(target, ignore_errors=True)
    partial.rename(target)
    return target


def _download(repo_id: str) -> Path:
    from huggingface_hub import snapshot_download

    try:
        return Path(snapshot_download(repo_id, allow_patterns=SOURCE_FILES))
    except Exception as exc:  # 403/404 from the cache, or no network at all
        raise ModelNotServed(f"{repo_id} is not served here: {exc}") from exc


def _convert(source: Path, target: Path) -> None:
    from ctranslate2.specs import WhisperSpec as WhisperLayout
    from safetensors.numpy import load_file
    from tokenizers import Tokenizer

    config = json.loads((source / "config.json").read_text())
    generation = json.loads((source / "generation_config.json").read_text())
    weights = {k.removeprefix("model."): v for k, v in load_file(str(source / "model.safetensors")).items()}
    model = WhisperLayout(
        config["encoder_layers"], config["encoder_attention_heads"],
        config["decoder_layers"], config["decoder_attention_heads"],
    )  # fmt: skip
    _fill_encoder(model.encoder, weights)
    _fill_decoder(model.decoder, weights)

    tokenizer = Tokenizer.from_file(str(source / "tokenizer.json"))
    vocabulary = tokenizer.get_vocab(with_added_tokens=True)
    tokens = [""] * config["vocab_size"]
    for token, index in vocabulary.items():
        if index < len(tokens):
            tokens[index] = token
    model.register_vocabulary(tokens)
    model.config.suppress_ids = config["suppress_tokens"]
    model.config.suppress_ids_begin = config["begin_suppress_tokens"]
    model.config.lang_ids = sorted(generation["lang_to_id"].values())
    model.config.alignment_heads = [tuple(pair) for pair in generation["alignment_heads"]]
    model.validate()
    model.optimize(quantization="float16")
    model.save(str(target))
    for name in TOKENIZER_FILES:
        shutil.copyfile(source / name, target / name)


def _norm(layer, weights: dict[str, np.ndarray], prefix: str) -> None:
    layer.gamma = weights[f"{prefix}.weight"]
    layer.beta = weights[f"{prefix}.bias"]


def _linear(layer, weights: dict[str, np.ndarray], *prefixes: str) -> None:
    """One linear layer from one or more original ones stacked on the output axis; a missing
    bias (Whisper's key projections have none) counts as zeros."""
    layer.weight = np.concatenate([weights[f"{p}.weight"] for p in prefixes])
    biases = []
    for p in prefixes:
        bias = weights.get(f"{p}.bias")
        biases.append(bias if bias is not None else np.zeros(weights[f"{p}.weight"].shape[0], np.float32))
    layer.bias = np.concatenate(biases)


def _attention(layer, weights: dict[str, np.ndarray], prefix: str, norm: str, cross: bool) -> None:
    _norm(layer.layer_norm, weights, norm)
    if cross:  # queries from the decoder; keys and values from the encoder output
        _linear(layer.linear[0], weights, f"{prefix}.q_proj")
        _linear(layer.linear[1], weights, f"{prefix}.k_proj", f"{prefix}.v_proj")
        _linear(layer.linear[2], weights, f"{prefix}.out_proj")
    else:
        _linear(layer.linear[0], weights, f"{prefix}.q_proj", f"{prefix}.k_proj", f"{prefix}.v_proj")
        _linear(layer.linear[1], weights, f"{prefix}.out_proj")


def _feed_forward(layer, weights: dict[str, np.ndarray], prefix: str) -> None:
    _norm(layer.layer_norm, weights, f"{prefix}.final_layer_norm")
    _linear(layer.linear_0, weights, f"{prefix}.fc1")
    _linear(layer.linear_1, weights, f"{prefix}.fc2")


def _fill_encoder(layer, weights: dict[str, np.ndarray]) -> None:
    for conv in ("conv1", "conv2"):
        getattr(layer, conv).weight = weights[f"encoder.{conv}.weight"]
        getattr(layer, conv).bias = weights[f"encoder.{conv}.bias"]
    layer.position_encodings.encodings = weights["encoder.embed_positions.weight"]
    _norm(layer.layer_norm, weights, "encoder.layer_norm")
    for i, layer in enumerate(layer.layer):
        prefix = f"encoder.layers.{i}"
        _attention(layer.self_attention, weights, f"{prefix}.self_attn", f"{prefix}.self_attn_layer_norm", False)
        _feed_forward(layer.ffn, weights, prefix)


def _fill_decoder(layer, weights: dict[str, np.ndarray]) -> None:
    layer.embeddings.weight = weights["decoder.embed_tokens.weight"]
    layer.position_encodings.encodings = weights["decoder.embed_positions.weight"]
    _norm(layer.layer_norm, weights, "decoder.layer_norm")
    layer.projection.weight = weights["decoder.embed_tokens.weight"]  # tied to the embeddings
    for i, layer in enumerate(layer.layer):
        prefix = f"decoder.layers.{i}"
        _attention(layer.self_attention, weights, f"{prefix}.self_attn", f"{prefix}.self_attn_layer_norm", False)
        _attention(layer.attention, weights, f"{prefix}.encoder_attn", f"{prefix}.encoder_attn_layer_norm", True)
        _feed_forward(layer.ffn, weights, prefix)


if __name__ == "__main__":
    print(converted_whisper(sys.argv[1] if len(sys.argv) > 1 else "tiny"))
