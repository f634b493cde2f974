"""Speech with fillers planted in it, and how well a detector finds them.

flite says each sentence (hesitations spelled as it pronounces them best), the sentences are
joined with short pauses, and the planted fillers are known by sentence. A detected filler counts
as found when the sentence it falls in holds a planted filler of the same word not yet matched;
the sentence's window is known from the lengths of the parts, so a filler the recogniser moved a
little still lands in its own sentence.
"""

from __future__ import annotations

import subprocess
import wave
from dataclasses import dataclass
from pathlib import Path

from quillora_backend.ai_tasks import IndexedWord, normalise

PAUSE_SECONDS = 0.8

# Each sentence and the fillers planted in it (as normalised words, repeated words once per
# extra copy). Hesitations, repeated words, a
# repeated phrase (a false start) and plain sentences, so precision is tried too. Hesitations
# are spelled as flite says them recognisably: its "hmm" comes out as letters spelled one by one
# and its "ah" is heard as "up".
SENTENCES: list[tuple[str, list[str]]] = [
    ("So, um, I think we should go to the station.", ["um"]),
    ("The weather, uh, looks fine today.", ["uh"]),
    ("We will meet at seven in the morning.", []),
    ("Uh, the museum opens on Saturday.", ["uh"]),
    ("I I think the train leaves at noon.", ["i"]),
    ("We we booked the tickets last week.", ["we"]),
    ("The children played in the garden all afternoon.", []),
    ("Um, the report is finished.", ["um"]),
    ("It was, um, a long journey home.", ["um"]),
    ("My brother lives near the river.", []),
    ("We can we can start the second part now.", ["we", "can"]),
    ("They they said the shop was closed.", ["they"]),
    ("Well, um, the meeting starts at nine.", ["um"]),
]


@dataclass(frozen=True)
class PlantedSpeech:
    audio: Path
    windows: list[tuple[float, float]]  # each sentence's time span in the audio
    planted: list[list[str]]


@dataclass(frozen=True)
class Score:
    found: int
    detected: int
    planted: int

    @property
    def precision(self) -> float:
        return self.found / self.detected if self.detected else 1.0

    @property
    def recall(self) -> float:
        return self.found / self.planted if self.planted else 1.0


def make_planted_speech(folder: Path) -> PlantedSpeech:
    """One WAV of every sentence, with PAUSE_SECONDS of silence after each."""
    frames, windows, clock, params = [], [], 0.0, None
    for number, (text, _) in enumerate(SENTENCES):
        part = folder / f"planted-{number}.wav"
        subprocess.run(["flite", "-voice", "slt", "-t", text, "-o", str(part)], check=True)
        with wave.open(str(part)) as reader:
            params = reader.getparams()
            data = reader.readframes(reader.getnframes())
            seconds = reader.getnframes() / reader.getframerate()
        silence = b"\0" * (int(PAUSE_SECONDS * params.framerate) * params.sampwidth * params.nchannels)
        frames.append(data + silence)
        windows.append((clock, clock + seconds + PAUSE_SECONDS))
        clock += seconds + PAUSE_SECONDS
    audio = folder / "planted.wav"
    with wave.open(str(audio), "wb") as writer:
        writer.setparams(params)
        writer.writeframes(b"".join(frames))
    return PlantedSpeech(audio, windows, [list(fillers) for _, fillers in SENTENCES])


def score(speech: PlantedSpeech, words: list[IndexedWord], detected: list[dict]) -> Score:
    """Detected fillers (`{"index", "word"}` of `words`) matched against the planted ones."""
    left = [list(fillers) for fillers in speech.planted]
    by_index = {w.index: w for w in words}
    found = 0
    for item in detected:
        word = by_index[item["index"]]
        middle = (word.start + word.end) / 2
        sentence = next((n for n, (a, b) in enumerate(speech.windows) if a <= middle < b), None)
        text = normalise(item["word"])
        if sentence is not None and text in left[sentence]:
            left[sentence].remove(text)
            found += 1
    return Score(found, len(detected), sum(len(f) for f in speech.planted))
