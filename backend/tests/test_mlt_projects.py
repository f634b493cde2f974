"""Shotcut and Kdenlive projects of the edit: what each editor's timeline holds once it has
opened the file, and the sound of a recording without picture."""

import shutil
import subprocess
from pathlib import Path
from xml.etree import ElementTree

import numpy as np
import pytest
from conftest import ffmpeg, flite

from quillora_backend.export.preflight import probe_input
from quillora_backend.handoff.clips import SOUND_ONLY_RATE
from quillora_backend.handoff.export import edit_of, export_timeline, parse_timeline_request
from testing.editors import KDENLIVE, SHOTCUT, Track, missing_tools, resave, timeline_tracks
from testing.fixtures import real_speech



def cuts(count: int, every: float = 0.6, kept: float = 0.3) -> list[dict]:
    """`count` kept stretches, each cut from the next (odd lengths, so frames round both ways)."""
    return [{"start": i * every + 0.011 * (i % 3), "end": i * every + kept} for i in range(count)]


@pytest.fixture(scope="session")
def ntsc_video(media: Path) -> Path:
    """70 s of 29.97 fps picture and a tone, enough for 100 cuts."""
    path = media / "ntsc talk.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=70",
           "-f", "lavfi", "-i", "sine=frequency=440:duration=70",
           "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", str(path))  # fmt: skip
    return path


@pytest.fixture(scope="session")
def spoken_mp3(media: Path) -> Path:
    """Speech as an MP3 (whose first timestamp is the encoder's 25 ms delay): the real
    recording where the machine has it, else flite's."""
    speech = real_speech() or flite("Ask not what your country can do for you. " * 2, media / "mp3 speech.wav")
    path = media / "speech.mp3"
    ffmpeg("-i", str(speech), "-ar", "44100", "-ac", "1", "-c:a", "libmp3lame", "-b:a", "96k", str(path))
    return path


def body(source: Path, target: Path, kind: str, keep: list[dict]) -> dict:
    return {"input_path": str(source), "output_path": str(target), "format": kind, "keep_segments": keep}


def export(source: Path, target: Path, kind: str, keep: list[dict], **zones) -> dict:
    return export_timeline(parse_timeline_request({**body(source, target, kind, keep), **zones}))


# What the editors' timelines hold ----------------------------------------------------------------

ZONES = {
    "speed_ranges": [{"start": 3.0, "end": 20.0, "speed": 1.5}, {"start": 40.0, "end": 50.5, "speed": 2}],
    "mute_ranges": [{"start": 10.3, "end": 10.4}],
    "gain_ranges": [{"start": 30.1, "end": 30.2, "gain_db": -6}],
}
CASES = {
    "10 cuts": ("ntsc_video", cuts(10), {}),
    "100 cuts, speed zones, a mute and a gain": ("ntsc_video", cuts(100), ZONES),
    "MP3, 10 cuts": ("spoken_mp3", cuts(10, every=0.9, kept=0.5), {}),
}


@pytest.mark.parametrize("editor", [SHOTCUT, KDENLIVE], ids=lambda e: e.program)
@pytest.mark.parametrize("case", CASES)
def test_the_editor_opens_the_project_as_a_timeline_with_every_clip(editor, case, request, tmp_path):
    if missing := missing_tools(editor):
        pytest.skip(f"{', '.join(missing)} not installed (scripts/setup installs them)")
    fixture, keep, zones = CASES[case]
    source = request.getfixturevalue(fixture)
    project = tmp_path / f"edit{editor.extension}"
    written = export(source, project, "mlt" if editor is SHOTCUT else "kdenlive", keep, **zones)
    edit = edit_of(parse_timeline_request({**body(source, project, "mlt", keep), **zones}).edit,
                   probe_input(str(source), "input_path"))  # fmt: skip
    assert written["clips"] == len(edit.clips)
    levels = sum(1 for clip in edit.clips if clip.muted or clip.gain_db)
    assert levels == (2 if zones else 0)
    saved = resave(editor, project, tmp_path / "editor", screenshot=tmp_path / "window.png")
    kind = "video" if edit.source.has_video else "audio"
    if editor is SHOTCUT:  # one track, which plays a video's sound too
        expected = [Track(kind, len(edit.clips), edit.frames, levels)]
    else:  # the sound on a track of its own, under the picture
        expected = [Track("audio", len(edit.clips), edit.frames, levels)]
        expected += [Track("video", len(edit.clips), edit.frames, 0)] if kind == "video" else []
    assert timeline_tracks(saved, edit.source.rate) == expected


# Files the editors' loaders rely on --------------------------------------------------------------


def test_every_kdenlive_track_clip_names_a_bin_clip(ntsc_video, tmp_path):
    written = export(ntsc_video, tmp_path / "edit.kdenlive", "kdenlive", cuts(6), **ZONES)
    document = ElementTree.parse(tmp_path / "edit.kdenlive").getroot()
    bin_ids = {document.find(f"producer[@id='{e.get('producer')}']").findtext("property[@name='kdenlive:id']")
               for e in document.findall("playlist[@id='main_bin']/entry")}  # fmt: skip
    assert document.findtext("playlist[@id='main_bin']/property[@name='kdenlive:docproperties.version']") == "1.04"
    entries = [e for p in document.findall("playlist") if p.get("id") != "main_bin" for e in p.findall("entry")]
    assert len(entries) == 2 * written["clips"] == 2 * 6  # each cut's picture and sound; the last at 1.5x
    for entry in entries:
        producer = document.find(f"producer[@id='{entry.get('producer')}']")
        assert entry.findtext("property[@name='kdenlive:id']") in bin_ids
        assert producer.findtext("property[@name='kdenlive:id']") in bin_ids
    # The transitions that join the tracks are the editor's own, not compositions to remove.
    assert all(t.findtext("property[@name='internal_added']") for t in document.iter("transition"))


# The sound of a recording without picture --------------------------------------------------------


def pcm(path: Path, *output: str) -> np.ndarray:
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), *output, "-ac", "1", "-ar", "8000",
                          "-f", "s16le", "-"], capture_output=True, check=True).stdout  # fmt: skip
    return np.frombuffer(out, np.int16).astype(float)


def lag_seconds(heard: np.ndarray, expected: np.ndarray) -> float:
    """How much later `heard` plays the sound of `expected`, by cross-correlation."""
    n = min(len(heard), len(expected))
    spectrum = np.fft.rfft(heard[:n], 2 * n) * np.conj(np.fft.rfft(expected[:n], 2 * n))
    correlation = np.fft.irfft(spectrum)
    lag = int(np.argmax(correlation))
    return (lag if lag < n else lag - 2 * n) / 8000


@pytest.mark.skipif(shutil.which("melt") is None, reason="melt (the MLT framework) is not installed")
@pytest.mark.parametrize("kind", ["mlt", "kdenlive"])
def test_an_mp3s_sound_lines_up_with_the_edit(kind, spoken_mp3, tmp_path):
    project = tmp_path / f"edit.{kind}"
    export(spoken_mp3, project, kind, [{"start": 2.0, "end": 6.0}])
    rendered = tmp_path / "rendered.wav"
    subprocess.run(["melt", "-quiet", str(project), "-consumer", f"avformat:{rendered}", "acodec=pcm_s16le",
                    "real_time=-1", "terminate_on_pause=1"], check=True, capture_output=True, timeout=120)  # fmt: skip
    expected = pcm(spoken_mp3, "-ss", "2", "-t", "4")  # ffmpeg's times start at the first sample, as the edit's
    # Clips start on whole frames: what is left of the file's 25 ms start is under half a frame.
    assert abs(lag_seconds(pcm(rendered), expected)) <= 0.5 / SOUND_ONLY_RATE
