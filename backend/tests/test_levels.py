"""The silence threshold read from a recording's own levels finds its pauses."""

import pytest
from conftest import ffmpeg
from quillora_backend.levels import recording_levels, suggested_threshold
from quillora_backend.silence import detect_silence
from service_client import Service, free_port
from testing.fixtures import real_speech


@pytest.fixture(scope="module")
def cache_home(tmp_path_factory):
    return tmp_path_factory.mktemp("levels-cache")


@pytest.fixture(autouse=True)
def private_cache(cache_home, monkeypatch):
    monkeypatch.setenv("XDG_CACHE_HOME", str(cache_home))


def speech_in_noise(speech, target, noise_amplitude):
    """The two flite sentences (one second apart) under steady pink noise."""
    ffmpeg("-i", str(speech), "-f", "lavfi", "-i", f"anoisesrc=color=pink:amplitude={noise_amplitude}:sample_rate=16000",
           "-filter_complex", "[0:a][1:a]amix=inputs=2:duration=first:normalize=0", str(target))  # fmt: skip
    return target


@pytest.mark.parametrize("noise_amplitude", [0.003, 0.02, 0.05])
def test_the_suggested_threshold_finds_the_pause_between_sentences(speech, tmp_path, noise_amplitude):
    noisy = speech_in_noise(speech, tmp_path / "noisy.wav", noise_amplitude)
    levels = recording_levels(noisy)
    assert levels["noise_floor_db"] < levels["suggested_silence_db"] < levels["speech_db"] - 10
    pauses = detect_silence(noisy, 500, levels["suggested_silence_db"])
    assert [p for p in pauses if p["duration"] >= 0.8], (levels, pauses)


def test_the_real_recording_has_pauses_a_fixed_threshold_misses(tmp_path):
    jfk = real_speech()
    if jfk is None:
        pytest.skip("the shared real recording jfk.flac is not here")
    levels = recording_levels(jfk)
    assert detect_silence(jfk, 300, -35) == []  # its room noise peaks above -35 dB
    assert len(detect_silence(jfk, 300, levels["suggested_silence_db"])) >= 3, levels


@pytest.mark.parametrize(
    "noise, speech, threshold",
    [(-96, -3, -60), (-70, -10, -60), (-45, -5, -37), (-32.3, -3.6, -27), (-18, -3, -20)],
)
def test_threshold_sits_a_little_above_the_floor_within_sane_bounds(noise, speech, threshold):
    assert suggested_threshold(noise, speech) == threshold


def test_route_answers_levels_and_refuses_what_is_not_media(tmp_path):
    service = Service(free_port(), {"XDG_CACHE_HOME": str(tmp_path / "cache")})
    try:
        tone = tmp_path / "tone.wav"
        ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=2,apad=pad_dur=2", str(tone))
        reply = service.get(f"/audio/levels?path={tone}")
        assert reply.status == 200
        levels = reply.json()
        assert levels["noise_floor_db"] < -80 and levels["speech_db"] == pytest.approx(-18.1, abs=0.5)
        assert levels["suggested_silence_db"] == -60
        (tmp_path / "notes.txt").write_text("not a recording\n")
        assert service.get(f"/audio/levels?path={tmp_path / 'notes.txt'}").status == 400
    finally:
        service.stop()
