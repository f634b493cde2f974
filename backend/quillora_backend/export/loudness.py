"""Loudness normalisation in two passes: measure the finished sound, then bring it to the target
with one gain and, where the peaks would pass the ceiling, a true-peak limiter.

A linear gain alone reaches any target exactly, but lifts peaks with it. When the peaks leave
no room, the gain is raised further and the limiter holds the peaks at the ceiling; limiting
takes some loudness away, by an amount that depends on how dense the peaks are, so the gain
is found by measuring the limited sound again (`fit_loudness`: a secant search from the
point where the limiter starts to act, which is known without a pass). Every measurement
pass decodes the sound alone, so it costs a fraction of the render.

The limiter runs at four times the sample rate, so the peaks between samples (what a player's
reconstruction filter produces, and what "true peak" measures) are limited too. Lossy
encoders and the resampling back raise peaks a little; the ceiling sits below the promised
-1 dBTP by a margin measured for each output format.
"""

from __future__ import annotations

from collections.abc import Callable
from dataclasses import dataclass

# What the export promises: true peaks at or below -1 dBTP, as the streaming services ask.
# The limiter's ceiling sits lower by the output format's margin (`OutputFormat.peak_margin_db`).
TRUE_PEAK_DB = -1.0
# More limiting than this flattens speech audibly (consonants lose their edge and the level
# pumps); a target that would need more is reached as nearly as this allows, and the export
# says so.
MAX_LIMITING_DB = 12.0
# The export promises the target within 1 LU. The search stops this close to it, after at most
# MAX_MEASUREMENTS passes of measuring the limited sound; a fit further short than SHORTFALL_LU
# is reported, which leaves the rest of the promise for what encoding changes (MP3's low-pass
# took up to 0.5 LU away).
TOLERANCE_LU = 0.3
SHORTFALL_LU = 0.5
MAX_MEASUREMENTS = 4
OVERSAMPLING = 4
# The limiter looks 1 ms ahead (its attack) and lets go over 50 ms: shorter releases distort
# low voices, longer ones hold the level down after each peak. Its delay is compensated.
LIMITER_ATTACK_MS = 1.0
LIMITER_RELEASE_MS = 50.0


@dataclass(frozen=True)
class Measured:
    """Integrated loudness (LUFS) and true peak (dBTP) of a stretch of sound."""

    loudness: float
    true_peak: float


@dataclass(frozen=True)
class LoudnessCorrection:
    gain_db: float
    limit: bool  # whether the true-peak limiter follows the gain
    ceiling_db: float = TRUE_PEAK_DB  # where the limiter holds true peaks


@dataclass(frozen=True)
class LoudnessFit:
    correction: LoudnessCorrection
    loudness: float  # what the corrected sound measures
    note: str | None  # set when the target could not be reached


def correction_filters(correction: LoudnessCorrection, sample_rate: int) -> str:
    """The filters of a correction, ending at `sample_rate`."""
    gain = f"volume={correction.gain_db:.3f}dB"
    if not correction.limit:
        return gain
    limit = 10 ** (correction.ceiling_db / 20)
    return (
        f"{gain},aresample={OVERSAMPLING * sample_rate},"
        f"alimiter=limit={limit:.5f}:level=false:attack={LIMITER_ATTACK_MS:g}:release={LIMITER_RELEASE_MS:g}"
        f":latency=1,aresample={sample_rate}"
    )


def shortfall_note(reached: float, target: float) -> str:
    return (
        f"Loudness reached {reached:.1f} LUFS rather than {target:g} LUFS: louder would need more than"
        f" {MAX_LIMITING_DB:g} dB of peak limiting, which audibly distorts speech."
    )


def fit_loudness(
    target: float, measured: Measured, ceiling: float, measure_limited: Callable[[LoudnessCorrection], float]
) -> LoudnessFit:
    """The correction that brings sound measured as `measured` to `target` LUFS with true peaks
    at or under `ceiling` dBTP. `measure_limited(correction)` measures the loudness of the sound
    after a trial gain and the limiter; it is called only when the peaks leave no room for the
    plain gain."""
    gain = target - measured.loudness
    onset = ceiling - measured.true_peak  # the largest gain the limiter leaves untouched
    if gain <= onset:
        return LoudnessFit(LoudnessCorrection(gain, False, ceiling), target, None)
    highest = onset + MAX_LIMITING_DB
    # Known points (gain, loudness after it): at the onset the sound is not yet limited.
    low = (onset, measured.loudness + onset)
    best: tuple[float, float] | None = None
    trial = min(gain, highest)
    for _ in range(MAX_MEASUREMENTS):
        point = (trial, measure_limited(LoudnessCorrection(trial, True, ceiling)))
        if best is None or abs(point[1] - target) < abs(best[1] - target):
            best = point
        if abs(point[1] - target) <= TOLERANCE_LU or (point[0] >= highest and point[1] < target):
            break
        (g0, l0), (g1, l1) = low, point
        slope = (l1 - l0) / (g1 - g0) if g1 != g0 else 1.0
        step = (target - l1) / max(slope, 0.05)  # limiting never makes sound quieter for more gain
        low, trial = point, min(highest, max(onset, g1 + step))
        if trial == point[0]:
            break
    assert best is not None
    note = shortfall_note(best[1], target) if best[1] < target - SHORTFALL_LU else None
    return LoudnessFit(LoudnessCorrection(best[0], True, ceiling), best[1], note)
