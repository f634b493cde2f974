"""Speech benchmark: word error rate, speed and memory of both recognisers, against the bare
faster-whisper library call on the same files in the same run.

Run: .venv/bin/python bench/speech/run.py (QUILLORA_BENCH_SMOKE=1: the tiny model on half-minute files)
- Accuracy: the real recording ../shared/fixtures/speech/jfk.flac with the default model
  ("base"; here the openai/whisper-base checkpoint converted for CTranslate2, since the hub
  serves no Systran conversions on this machine) and with pocketsphinx.
- Overhead: our transcription of a 4-minute programme (jingle, real speech, synthetic speech,
  pauses) against BatchedInferencePipeline.transcribe on the same file with the same model,
  settings (batch, beam, word times) and threads, both with the model already loaded.
  Goal: ratio <= 1.1.
- Memory: peak resident memory of transcribe.py on a 1-hour programme (goal <= 1.5 GiB with
  base), beside the bare call on the same hour; pocketsphinx on 10 minutes (it decodes pause to
  pause, so its memory does not grow with the length).
"""

from __future__ import annotations

import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "backend"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "lib"))

from smoke import size  # noqa: E402

from quillora_backend.speech import whisper_engine  # noqa: E402
from quillora_backend.speech.engine import transcribe_file  # noqa: E402
from quillora_backend.speech.wer import word_error_rate  # noqa: E402
from testing.fixtures import JFK_WORDS, real_speech  # noqa: E402
from testing.whisper_models import ModelNotServed, converted_whisper  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
JFK = real_speech()
MODEL = size("base", "tiny")
PROGRAMME_S, HOUR_S, SPHINX_S = size(240, 30), size(3600, 30), size(600, 30)
SENTENCES = [
    "The quick brown fox jumps over the lazy dog.",
    "Please call Stella and ask her to bring these things with her from the store.",
    "We will meet at the station at seven in the morning.",
    "Our team finished the project two weeks ahead of schedule.",
]
GiB = 1024**3


def ffmpeg(*args: str) -> None:
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def seconds_of(path: Path) -> float:
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(path)],
                         capture_output=True, text=True, check=True).stdout  # fmt: skip
    return float(out)


def make_programme(folder: Path) -> Path:
    """About a minute: a 4 s jingle, the speech, synthetic sentences, pauses between."""
    parts = [folder / "jingle.wav"]
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=523:duration=4", "-f", "lavfi", "-i", "sine=frequency=659:duration=4",
           "-filter_complex", "amix=inputs=2,tremolo=f=4,aresample=16000", "-ac", "1", str(parts[0]))  # fmt: skip
    pause = folder / "pause.wav"
    ffmpeg("-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono", "-t", "1.2", str(pause))
    speech = folder / "jfk16.wav"
    ffmpeg("-i", str(JFK), "-ac", "1", "-ar", "16000", str(speech))
    parts += [pause, speech, pause]
    for i, sentence in enumerate(SENTENCES * 2):
        part = folder / f"s{i}.wav"
        subprocess.run(["flite", "-voice", "slt", "-t", sentence, "-o", str(part)], check=True)
        resampled = folder / f"r{i}.wav"
        ffmpeg("-i", str(part), "-ar", "16000", str(resampled))
        parts += [resampled, pause]
    listing = folder / "list.txt"
    listing.write_text("".join(f"file '{p}'\n" for p in parts))
    minute = folder / "minute.wav"
    ffmpeg("-f", "concat", "-safe", "0", "-i", str(listing), str(minute))
    return minute


def looped(source: Path, seconds: float, target: Path) -> Path:
    ffmpeg("-stream_loop", "-1", "-i", str(source), "-t", str(seconds), "-c:a", "flac", str(target))
    return target


BARE_CALL = """
import sys, time
from faster_whisper import BatchedInferencePipeline, WhisperModel
model = WhisperModel(sys.argv[1], device="cpu", compute_type="int8", cpu_threads=int(sys.argv[3]))
pipeline = BatchedInferencePipeline(model)
segments, _ = pipeline.transcribe(sys.argv[2], word_timestamps=True, batch_size=int(sys.argv[4]), beam_size=int(sys.argv[5]))
print(" ".join(w.word.strip() for s in segments for w in s.words))
"""


def bare_pipeline(model_dir: Path):
    from faster_whisper import BatchedInferencePipeline, WhisperModel

    model = WhisperModel(str(model_dir), device="cpu", compute_type="int8", cpu_threads=whisper_engine.recognition_threads())
    return BatchedInferencePipeline(model)


def bare_words(pipeline, path: Path) -> str:
    segments, _ = pipeline.transcribe(
        str(path), word_timestamps=True, batch_size=whisper_engine.BATCH_SIZE, beam_size=whisper_engine.BEAM_SIZE
    )
    return " ".join(w.word.strip() for s in segments for w in s.words)


def timed(call, *args):
    began = time.perf_counter()
    result = call(*args)
    return result, time.perf_counter() - began


def peak_memory(argv: list[str]) -> tuple[float, float]:
    """Peak resident memory in bytes and wall time of a child process.

    Measured by GNU time, a small process of its own: a child forked from this one would report
    this process's peak (Linux carries the high-water mark across fork and exec), and this one
    holds a loaded model.
    """
    with tempfile.NamedTemporaryFile("r") as report:
        began = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *argv],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)  # fmt: skip
        elapsed = time.perf_counter() - began
        return int(report.read().strip().splitlines()[-1]) * 1024, elapsed


def main() -> None:
    print("speech benchmark", flush=True)
    if JFK is None:
        print("speech: skipped, the shared real recording jfk.flac is not here")
        return
    try:
        model = converted_whisper(MODEL)
    except ModelNotServed as exc:
        print(f"speech: skipped, no Whisper model here ({exc})")
        return
    with tempfile.TemporaryDirectory() as work:
        folder = Path(work)
        minute = make_programme(folder)
        four = looped(minute, PROGRAMME_S, folder / "programme.flac")
        jfk_length, four_length = seconds_of(JFK), seconds_of(four)

        ours = lambda path: " ".join(w["word"] for w in transcribe_file(path, str(model))["words"])  # noqa: E731
        pipeline = bare_pipeline(model)
        ours(JFK), bare_words(pipeline, JFK)  # load and warm both
        heard, ours_jfk = timed(ours, JFK)
        bare_heard, bare_jfk = timed(bare_words, pipeline, JFK)
        print(f"faster-whisper {MODEL} on the real recording ({jfk_length:.1f} s):")
        print(f"  word error rate: ours {word_error_rate(JFK_WORDS, heard):.3f},"
              f" bare call {word_error_rate(JFK_WORDS, bare_heard):.3f}")
        print(f"  real-time factor: ours {ours_jfk / jfk_length:.3f}, bare call {bare_jfk / jfk_length:.3f}")

        ours_times, bare_times = [], []
        for _ in range(size(2, 1)):  # alternate, so a slow moment of the machine hits both
            ours_times.append(timed(ours, four)[1])
            bare_times.append(timed(bare_words, pipeline, four)[1])
        ours_best, bare_best = min(ours_times), min(bare_times)
        print(f"faster-whisper {MODEL} on a {four_length / 60:.1f}-minute programme, model loaded:")
        print(f"  real-time factor: ours {ours_best / four_length:.4f}, bare call {bare_best / four_length:.4f}")
        print(f"  overhead ratio (ours / bare call): {ours_best / bare_best:.3f} (goal <= 1.1)")
        del pipeline

        hour = looped(minute, HOUR_S, folder / "hour.flac")
        transcribe = [sys.executable, str(ROOT / "transcribe.py")]
        ours_peak, ours_wall = peak_memory([*transcribe, str(hour), str(model)])
        bare_peak, bare_wall = peak_memory([sys.executable, "-c", BARE_CALL, str(model), str(hour),
                                            str(whisper_engine.recognition_threads()), str(whisper_engine.BATCH_SIZE),
                                            str(whisper_engine.BEAM_SIZE)])  # fmt: skip
        print(f"faster-whisper {MODEL} on a {HOUR_S / 3600:.2f}-hour programme (whole process, model load included):")
        print(f"  peak memory: ours {ours_peak / GiB:.2f} GiB (goal <= 1.5), bare call {bare_peak / GiB:.2f} GiB,"
              f" ratio {ours_peak / bare_peak:.2f}")
        print(f"  wall time: ours {ours_wall:.0f} s (real-time factor {ours_wall / HOUR_S:.4f}), bare call {bare_wall:.0f} s")

        sphinx_heard, sphinx_jfk = timed(lambda p: " ".join(w["word"] for w in transcribe_file(p, "pocketsphinx")["words"]), JFK)
        ten = looped(minute, SPHINX_S, folder / "ten-minutes.flac")
        sphinx_peak, sphinx_wall = peak_memory([*transcribe, str(ten), "pocketsphinx"])
        print("pocketsphinx (built-in):")
        print(f"  word error rate on the real recording: {word_error_rate(JFK_WORDS, sphinx_heard):.3f}")
        print(f"  real-time factor: {sphinx_jfk / jfk_length:.3f} (real recording), {sphinx_wall / SPHINX_S:.3f} ({SPHINX_S / 60:.1f} minutes)")
        print(f"  peak memory on {SPHINX_S / 60:.1f} minutes: {sphinx_peak / GiB:.2f} GiB")


if __name__ == "__main__":
    main()
