"""Noisy speech made on the spot, and the objective scores of a clean-up against the clean take.

Clean speech (the shared real recording, or flite's) is mixed with generated noise at a chosen
signal-to-noise ratio over the whole clip; the clean take stays the reference, sample-aligned
with the noisy one. Kinds of noise, each typical of a home recording:

- pink and brown: broadband hiss and rumble (power falling 3 and 6 dB per octave);
- hum50 and hum60: mains hum with its harmonics, a little unsteady in level;
- fan: a broad band around 150-1500 Hz, throbbing at the blades' rate;
- reverb: the speech's own reflections in a small room, from a generated impulse response
  (decaying noise, RT60 0.5 s); the SNR then sets the direct-to-reverberant ratio.

Scores: STOI (pystoi; 0..1, higher is more intelligible) and SI-SDR in dB (scale-invariant
signal-to-distortion ratio, numpy).
"""

from __future__ import annotations

import subprocess
import tempfile
import wave
from pathlib import Path

import numpy as np

RATE = 16000
NOISE_KINDS = ("pink", "brown", "hum50", "hum60", "fan", "reverb")
# Peak of a mix written to 16-bit PCM: the loudest noisy clip stays clear of clipping.
MIX_PEAK = 0.9
FLITE_SENTENCE = (
    "Welcome back to the show. Today we talk about recording at home, "
    "and how a quiet room makes every episode easier to edit."
)


def decode_mono(path: str | Path, rate: int = RATE) -> np.ndarray:
    """A file's sound as mono float32 at `rate`."""
    done = subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-i", f"file:{Path(path).resolve()}",
         "-ac", "1", "-ar", str(rate), "-f", "f32le", "-"],
        capture_output=True, check=True,
    )  # fmt: skip
    return np.frombuffer(done.stdout, np.float32).copy()


def flite_speech(text: str = FLITE_SENTENCE, rate: int = RATE) -> np.ndarray:
    with tempfile.TemporaryDirectory() as folder:
        spoken = Path(folder) / "spoken.wav"
        subprocess.run(["flite", "-t", text, "-o", str(spoken)], check=True, capture_output=True)
        return decode_mono(spoken, rate)


def write_wav(path: Path, samples: np.ndarray, rate: int = RATE) -> None:
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm.tobytes())


def _shaped(n: int, rng: np.random.Generator, exponent: float) -> np.ndarray:
    """Noise whose power falls as 1/f**exponent (above 20 Hz, to keep it finite)."""
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    spectrum *= 1 / np.maximum(freqs, 20.0) ** (exponent / 2)
    return np.fft.irfft(spectrum, n)


def _hum(n: int, rng: np.random.Generator, mains: float) -> np.ndarray:
    t = np.arange(n) / RATE
    hum = sum(np.sin(2 * np.pi * mains * k * t + rng.uniform(0, 2 * np.pi)) / k for k in range(1, 8))
    wobble = 1 + 0.1 * np.sin(2 * np.pi * 0.3 * t)
    return hum * wobble + 0.02 * rng.standard_normal(n)


def _fan(n: int, rng: np.random.Generator) -> np.ndarray:
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    band = np.exp(-0.5 * (np.log(np.maximum(freqs, 1.0) / 480) / 0.7) ** 2)
    t = np.arange(n) / RATE
    return np.fft.irfft(spectrum * band, n) * (1 + 0.3 * np.sin(2 * np.pi * 24 * t))


def room_response(rng: np.random.Generator, rt60: float = 0.5) -> np.ndarray:
    """The reflections of a small room, without the direct sound: decaying noise from 3 ms on."""
    n = int(rt60 * RATE)
    t = np.arange(n) / RATE
    tail = rng.standard_normal(n) * np.exp(-6.9 * t / rt60)
    tail[: int(0.003 * RATE)] = 0
    return tail


def noise_for(kind: str, clean: np.ndarray, rng: np.random.Generator) -> np.ndarray:
    n = len(clean)
    if kind == "pink":
        return _shaped(n, rng, 1.0)
    if kind == "brown":
        return _shaped(n, rng, 2.0)
    if kind in ("hum50", "hum60"):
        return _hum(n, rng, float(kind[3:]))
    if kind == "fan":
        return _fan(n, rng)
    if kind == "reverb":
        ir = room_response(rng)
        size = 1 << int(np.ceil(np.log2(n + len(ir))))
        return np.fft.irfft(np.fft.rfft(clean, size) * np.fft.rfft(ir, size), size)[:n]
    raise ValueError(f"unknown noise kind {kind!r}")


def mix(clean: np.ndarray, kind: str, snr_db: float, seed: int = 0) -> tuple[np.ndarray, np.ndarray]:
    """(reference, noisy): the clean take and the take with noise at `snr_db`, both scaled so
    the noisy one peaks at MIX_PEAK."""
    noise = noise_for(kind, clean, np.random.default_rng(seed))
    gain = np.sqrt(np.mean(clean**2) / (np.mean(noise**2) * 10 ** (snr_db / 10)))
    noisy = clean + gain * noise
    scale = MIX_PEAK / np.max(np.abs(noisy))
    return (clean * scale).astype(np.float32), (noisy * scale).astype(np.float32)


def _aligned(reference: np.ndarray, estimate: np.ndarray) -> tuple[np.ndarray, np.ndarray]:
    n = min(len(reference), len(estimate))
    return reference[:n].astype(np.float64), estimate[:n].astype(np.float64)


def si_sdr(reference: np.ndarray, estimate: np.ndarray) -> float:
    ref, est = _aligned(reference, estimate)
    ref, est = ref - ref.mean(), est - est.mean()
    target = ref * (np.dot(est, ref) / np.dot(ref, ref))
    residue = est - target
    return float(10 * np.log10(np.dot(target, target) / max(np.dot(residue, residue), 1e-20)))


def stoi(reference: np.ndarray, estimate: np.ndarray, rate: int = RATE) -> float:
    from pystoi import stoi as pystoi_stoi

    ref, est = _aligned(reference, estimate)
    return float(pystoi_stoi(ref, est, rate, extended=False))
