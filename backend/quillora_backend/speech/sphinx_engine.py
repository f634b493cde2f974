"""English speech recognition with Debian's pocketsphinx (the old SWIG interface)."""

from __future__ import annotations

import os
import re
from pathlib import Path

from ..errors import InvalidInput, ProcessingError
from .records import Word, make_word
from .whisper_engine import ENABLE_HINT

MODEL_DIR = Path(os.environ.get("QUILLORA_POCKETSPHINX_MODEL", "/usr/share/pocketsphinx/model/en-us"))
LANGUAGE = "en"
# pocketsphinx analyses 100 frames per second (its -frate default).
FRAMES_PER_SECOND = 100
# Tokens that mark silence, sentence edges or noise rather than words.
NON_WORDS = frozenset({"<s>", "</s>", "<sil>", "[NOISE]"})
_ALTERNATE = re.compile(r"\(\d+\)$")  # "read(2)": the second pronunciation of "read"


def clean_token(token: str) -> str | None:
    """The word a decoder token stands for, or None for silence and noise tokens."""
    if token in NON_WORDS or (token.startswith("[") and token.endswith("]")):
        return None
    if token.startswith("++") and token.endswith("++"):  # filler noises of some models
        return None
    word = _ALTERNATE.sub("", token)
    return word or None


class SphinxEngine:
    """One loaded decoder; `decode` recognises one chunk of 16 kHz mono s16 samples."""

    def __init__(self, model_dir: Path = MODEL_DIR) -> None:
        try:
            from pocketsphinx import Decoder  # Debian's python3-pocketsphinx
        except ImportError as exc:
            raise ProcessingError(
                "No speech recogniser is installed: neither faster-whisper nor pocketsphinx"
                " can be imported"
            ) from exc
        acoustic = model_dir / "en-us"
        language_model = model_dir / "en-us.lm.bin"
        dictionary = model_dir / "cmudict-en-us.dict"
        for needed in (acoustic, language_model, dictionary):
            if not needed.exists():
                raise ProcessingError(f"The pocketsphinx English model is missing: {needed}")
        config = Decoder.default_config()
        config.set_string("-hmm", str(acoustic))
        config.set_string("-lm", str(language_model))
        config.set_string("-dict", str(dictionary))
        config.set_string("-logfn", os.devnull)
        # With silence removal on, frame numbers skip the removed silence and every word
        # after a pause would be timed too early.
        config.set_boolean("-remove_silence", False)
        try:
            self._decoder = Decoder(config)
        except RuntimeError as exc:
            raise ProcessingError(f"The pocketsphinx model in {model_dir} could not be loaded: {exc}") from exc
        # Scores are logarithms in this base; base ** prob is what the decoder's
        # logmath.exp(prob) computes, without holding a LogMath proxy that SWIG reports as
        # a leak on standard error when the process exits.
        self._log_base = config.get_float("-logbase")

    def decode(self, pcm: bytes, offset: float) -> list[Word]:
        """Words of one utterance, timed from `offset` seconds."""
        if not pcm:
            return []
        decoder = self._decoder
        decoder.start_utt()
        decoder.process_raw(pcm, False, True)
        decoder.end_utt()
        words = []
        for seg in decoder.seg():
            text = clean_token(seg.word)
            if text is None:
                continue
            words.append(
                make_word(
                    text,
                    offset + seg.start_frame / FRAMES_PER_SECOND,
                    offset + (seg.end_frame + 1) / FRAMES_PER_SECOND,
                    min(1.0, self._log_base**seg.prob),
                )
            )
        return words


def check_language(language: str | None) -> str:
    """pocketsphinx here knows English only; any other forced language is refused."""
    if not language or language.strip().lower() in ("en", "english") or language.lower().startswith("en-"):
        return LANGUAGE
    raise InvalidInput(
        f'Language "{language}" cannot be transcribed: the built-in pocketsphinx recogniser knows'
        f" English (en) only. Choose a Whisper model instead. {ENABLE_HINT}"
    )
