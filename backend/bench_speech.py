"""Word error rate and speed of the speech recogniser on synthetic speech.

Run: .venv/bin/python backend/bench_speech.py
Makes a clip of clear synthetic speech with flite (voice slt), transcribes it with the engine
that transcribe.py would use, and prints the word error rate and the real-time factor
(processing time divided by audio length), beside the time ffmpeg alone needs to decode the
same clip as a baseline measured in the same run.
"""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend.speech.engine import engine_name, transcribe_file  # noqa: E402
from quillora_backend.speech.wer import word_error_rate  # noqa: E402

SENTENCES = [
    "The quick brown fox jumps over the lazy dog.",
    "Please call Stella and ask her to bring these things with her from the store.",
    "We will meet at the station at seven in the morning.",
    "She sells sea shells by the sea shore.",
    "The weather today is sunny with a light breeze from the west.",
    "Our team finished the project two weeks ahead of schedule.",
    "Reading books every evening helps me relax after work.",
    "The museum opens its new exhibition on Saturday.",
]


def make_clip(folder: Path) -> Path:
    parts = []
    pause = folder / "pause.wav"
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono",
         "-t", "0.7", "-y", str(pause)],
        check=True,
    )  # fmt: skip
    for i, sentence in enumerate(SENTENCES):
        part = folder / f"s{i}.wav"
        subprocess.run(["flite", "-voice", "slt", "-t", sentence, "-o", str(part)], check=True)
        parts += [part, pause]
    listing = folder / "list.txt"
    listing.write_text("".join(f"file '{p}'\n" for p in parts))
    clip = folder / "speech.wav"
    subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-f", "concat", "-safe", "0", "-i", str(listing),
         "-af", "apad=pad_dur=0.4", "-ar", "16000", "-y", str(clip)],
        check=True,
    )  # fmt: skip
    return clip


def main() -> None:
    with tempfile.TemporaryDirectory() as work:
        clip = make_clip(Path(work))
        length = float(
            subprocess.run(
                ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(clip)],
                capture_output=True, text=True, check=True,
            ).stdout
        )  # fmt: skip
        began = time.perf_counter()
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(clip), "-f", "null", "-"], check=True)
        decode_only = time.perf_counter() - began
        began = time.perf_counter()
        result = transcribe_file(clip, "base")
        elapsed = time.perf_counter() - began
    reference = " ".join(SENTENCES)
    hypothesis = " ".join(w["word"] for w in result["words"])
    print(f"engine: {engine_name()}")
    print(f"audio: {length:.1f} s, segments: {len(result['segments'])}")
    print(f"word error rate: {word_error_rate(reference, hypothesis):.3f}")
    print(f"real-time factor: {elapsed / length:.3f} (ffmpeg decode alone: {decode_only / length:.4f},"
          f" ratio {elapsed / max(decode_only, 1e-9):.0f}x)")
    print(f"hypothesis: {hypothesis}")


if __name__ == "__main__":
    main()
