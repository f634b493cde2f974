"""Built-in AI benchmark: filler words found in speech through the recogniser, and clip
suggestions for a 1-hour transcript on 2 cores with the built-in language model.

Run: .venv/bin/python bench/ai/run.py (QUILLORA_BENCH_SMOKE=1: the smallest models, 5 minutes)
- Fillers: flite speech with planted hesitations, repeated words and a repeated phrase,
  transcribed with the default speech model ("base", converted as in the speech benchmark),
  precision and recall against the planted list (goals >= 0.9 each); and the fillers found in
  the shared real recording, a speech that has none (goal 0).
- Clip ranking: 20 excerpts labelled by hand (excerpts.py), scored by the heuristic alone
  (content words a second, the baseline), by the model alone and by the two together as the
  suggestions weigh them; the figure is how often a clip-worthy excerpt ranks above a poor one
  (0.5 is chance, 1 always).
- Clips: a child process on cores 0 and 1 (taskset) suggests clips for a 1-hour transcript with
  the default model, SmolLM2-1.7B-Instruct (goal: within 120 s, loading included). Baseline in
  the same run: the heuristic alone on the same words. Peak resident memory of the child, read
  by GNU time (a child forked from a process holding a model would report that one's peak).
"""

from __future__ import annotations

import json
import os
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "backend"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend import local_lm, offline_ai  # noqa: E402
from quillora_backend.ai_tasks import IndexedWord  # noqa: E402

SMOKE = os.environ.get("QUILLORA_BENCH_SMOKE") == "1"
SPEECH_MODEL = "tiny" if SMOKE else "base"
LANGUAGE_MODEL = local_lm.SMALLEST_REPO if SMOKE else local_lm.DEFAULT_REPO
TRANSCRIPT_MINUTES = 5 if SMOKE else 60
CORES = "0,1"
CLIP_GOAL_SECONDS = 120
GiB = 1024**3

# A talk's mix: housekeeping, asides, and sentences that say something.
TALK = [
    "Okay, can everyone hear me at the back?",
    "Let me just find the next slide.",
    "So yes, it is what it is, and we all know that.",
    "Volcanic eruptions reshaped the coastal villages, displacing fishermen and farmers overnight.",
    "The surgeons who slept eight hours made forty percent fewer errors than those who slept five.",
    "Nobody expected the old bridge to hold, yet it carried the whole town across the flood.",
    "Our tiny team beat the giants by listening to the nurses who used the product every day.",
    "I was fired on a Tuesday, and by Friday I had started the company that now employs three thousand people.",
    "Right, we have about ten minutes left, so I will go quickly.",
    "The cheapest fix was also the best one: we simply asked the patients what they needed.",
]


def talk_words(minutes: float, seed: int = 7) -> list[IndexedWord]:
    """Sentences drawn at random from TALK, 0.4 s a word, a pause between sentences."""
    chooser = random.Random(seed)
    words, clock = [], 0.0
    while clock < minutes * 60:
        for text in chooser.choice(TALK).split():
            words.append(IndexedWord(len(words), text, clock, clock + 0.3))
            clock += 0.4
        clock += 0.6
    return words


def child() -> None:
    """In the child: load the model, suggest clips, print the times as JSON."""
    words = talk_words(TRANSCRIPT_MINUTES)
    began = time.perf_counter()
    model = local_lm.load(LANGUAGE_MODEL)
    loaded = time.perf_counter()
    answer = offline_ai.clip_answer(words, 60, lambda: model)
    done = time.perf_counter()
    print(json.dumps({"load": loaded - began, "suggest": done - loaded, "clips": answer["clips"],
                      "by": answer["suggestedBy"], "threads": len(os.sched_getaffinity(0))}))  # fmt: skip


def fillers() -> None:
    from quillora_backend.offline_ai import detect_fillers
    from quillora_backend.speech.engine import transcribe_file
    from testing.fixtures import real_speech
    from testing.planted_fillers import make_planted_speech, score
    from testing.whisper_models import ModelNotServed, converted_whisper

    try:
        model = str(converted_whisper(SPEECH_MODEL))
    except ModelNotServed as exc:
        print(f"  fillers: skipped, no Whisper model: {exc}")
        return
    with tempfile.TemporaryDirectory() as folder:
        speech = make_planted_speech(Path(folder))
        heard = transcribe_file(speech.audio, model)["words"]
    words = [IndexedWord(i, w["word"], w["start"], w["end"]) for i, w in enumerate(heard)]
    result = score(speech, words, detect_fillers(words))
    print(f"  planted fillers ({SPEECH_MODEL}): {result.planted} planted, {result.detected} detected, {result.found} right")
    print(f"  precision {result.precision:.2f} (goal >= 0.9), recall {result.recall:.2f} (goal >= 0.9)")
    real = real_speech()
    if real is None:
        print("  real recording: skipped, jfk.flac is not here")
        return
    heard = transcribe_file(real, model)["words"]
    false = detect_fillers([IndexedWord(i, w["word"]) for i, w in enumerate(heard)])
    print(f"  fillers found in the real recording (it has none): {len(false)} (goal 0) {[f['word'] for f in false]}")


def ranked_above(scores: list[float], good: int) -> float:
    """How often one of the first `good` scores beats one of the rest (ties count half)."""
    pairs = [(a > b) + 0.5 * (a == b) for a in scores[:good] for b in scores[good:]]
    return sum(pairs) / len(pairs)


def ranking() -> None:
    from excerpts import CLIP_WORTHY, NOT_CLIP_WORTHY

    try:
        model = local_lm.load(LANGUAGE_MODEL)
    except local_lm.LocalModelUnavailable as exc:
        print(f"  clip ranking: skipped, {exc}")
        return
    candidates = []
    for text in CLIP_WORTHY + NOT_CLIP_WORTHY:
        words = [IndexedWord(i, w, i * 0.4, i * 0.4 + 0.3) for i, w in enumerate(text.split())]
        candidates.append(offline_ai.ClipCandidate(words, offline_ai._density(words)))
    worth = [offline_ai.clip_worth(k) for k in offline_ai.passage_kinds(candidates, model)]
    good = len(CLIP_WORTHY)
    heuristic = ranked_above([c.rank for c in candidates], good)
    both = ranked_above(offline_ai.clip_scores(candidates, worth), good)
    print(f"  clip ranking ({len(candidates)} labelled excerpts, {model.name}): good above poor"
          f" {heuristic:.2f} by the heuristic (baseline), {ranked_above(worth, good):.2f} by the model alone,"
          f" {both:.2f} together (ratio {both / heuristic:.2f})")  # fmt: skip


def clips() -> None:
    try:
        local_lm.locate(LANGUAGE_MODEL)  # download and convert outside the timed run
    except local_lm.LocalModelUnavailable as exc:
        print(f"  clips: skipped, {exc}")
        return
    words = talk_words(TRANSCRIPT_MINUTES)
    began = time.perf_counter()
    offline_ai.suggest_clips(words, 60)
    heuristic = time.perf_counter() - began
    with tempfile.NamedTemporaryFile("r") as report:
        argv = ["/usr/bin/time", "-f", "%M", "-o", report.name, "taskset", "-c", CORES,
                sys.executable, __file__, "--child"]  # fmt: skip
        run = subprocess.run(argv, capture_output=True, text=True, check=True, env={**os.environ, "OMP_NUM_THREADS": "2"})
        peak = int(report.read().strip().splitlines()[-1]) * 1024
    figures = json.loads(run.stdout.strip().splitlines()[-1])
    total = figures["load"] + figures["suggest"]
    print(f"  {len(words)} words ({TRANSCRIPT_MINUTES} min) on {figures['threads']} cores with {figures['by']}:")
    print(f"    loading {figures['load']:.1f} s + suggesting {figures['suggest']:.1f} s = {total:.1f} s"
          f" (goal <= {CLIP_GOAL_SECONDS} s)")  # fmt: skip
    print(f"    heuristic alone (baseline) {heuristic:.2f} s; with the model {total / max(heuristic, 1e-3):.0f}x that,"
          f" {total / CLIP_GOAL_SECONDS:.2f} of the goal")  # fmt: skip
    print(f"    peak memory {peak / GiB:.2f} GiB")
    for clip in figures["clips"]:
        print(f"    {clip['startTime']:7.1f}-{clip['endTime']:7.1f} s  {clip['title']}")


def main() -> None:
    if "--child" in sys.argv:
        child()
        return
    print("built-in AI benchmark", flush=True)
    fillers()
    ranking()
    clips()


if __name__ == "__main__":
    main()
