"""Audio cleaning through its script, and background removal without MediaPipe."""

import subprocess

import pytest
from conftest import duration, ffmpeg, flite, probe
from quillora_backend.background import check_replacement, parse_colour
from quillora_backend.errors import ProcessingError


def mean_volume(path, start, length) -> float:
    log = subprocess.run(
        ["ffmpeg", "-nostdin", "-hide_banner", "-ss", str(start), "-t", str(length), "-i", str(path),
         "-af", "volumedetect", "-f", "null", "-"],
        capture_output=True, text=True, check=True,
    ).stderr  # fmt: skip
    return float(log.split("mean_volume:")[1].split("dB")[0])


@pytest.fixture(scope="session")
def noisy_speech(media):
    """Pink noise throughout, speech from 2 s on; the noise alone is heard in 0.3-1.7 s."""
    voice = flite("Please bring these things with her from the store.", media / "voice.wav")
    path = media / "noisy.wav"
    ffmpeg("-i", str(voice), "-f", "lavfi", "-i", "anoisesrc=d=7:c=pink:a=0.03:r=16000", "-filter_complex",
           "[0:a]aresample=16000,adelay=2000|2000[s];[s][1:a]amix=inputs=2:duration=longest:normalize=0", str(path))  # fmt: skip
    return path


def test_cleaning_lowers_the_noise_much_more_than_the_speech(script, noisy_speech, tmp_path):
    out = tmp_path / "clean.wav"
    assert script("audio_cleaner.py", "clean_audio", str(noisy_speech), str(out)).json()["output_path"] == str(out)
    assert duration(out) == pytest.approx(duration(noisy_speech), abs=0.01)
    noise_drop = mean_volume(noisy_speech, 0.3, 1.4) - mean_volume(out, 0.3, 1.4)
    speech_drop = mean_volume(noisy_speech, 2.5, 2) - mean_volume(out, 2.5, 2)
    assert noise_drop - speech_drop >= 10


def test_cleaning_a_video_keeps_its_picture(script, video, tmp_path):
    out = tmp_path / "clean.mp4"
    script("audio_cleaner.py", "clean_audio", str(video), str(out)).json()
    kinds = {s["codec_type"]: s["codec_name"] for s in probe(out)["streams"]}
    assert kinds == {"video": "h264", "audio": "aac"}


@pytest.mark.parametrize("target, message", [("clean.xyz", "Unsupported output type"), ("no/x.wav", "does not exist")])
def test_cleaning_errors(script, tone, tmp_path, target, message):
    assert message in script("audio_cleaner.py", "clean_audio", str(tone), str(tmp_path / target)).error()


def test_mediapipe_reports_absent(script):
    assert script("background_removal.py", "is_available").json() == {"available": False}


def test_background_removal_without_mediapipe_fails_clearly(script, video, tmp_path):
    out = tmp_path / "out.mp4"
    error = script("background_removal.py", "remove_background_on_export", str(video), str(out), "color", "#00FF00").error()
    assert "MediaPipe" in error and "not installed" in error
    assert not out.exists()


@pytest.mark.parametrize("text, rgb", [("#00FF00", (0, 255, 0)), ("12ab34", (0x12, 0xAB, 0x34)), ("", (0, 255, 0))])
def test_parse_colour(text, rgb):
    assert parse_colour(text) == rgb


@pytest.mark.parametrize(
    "kind, value, message",
    [("sparkles", "", "Unknown background replacement"), ("color", "green", "not a colour"),
     ("image", "/no/such.png", "Background image not found")],
)  # fmt: skip
def test_bad_replacements_are_refused(kind, value, message):
    with pytest.raises(ProcessingError, match=message):
        check_replacement(kind, value)
