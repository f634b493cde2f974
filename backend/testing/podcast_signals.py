"""Podcast-like recordings for loudness checks, made from the shared real speech.

- typical: one voice at about -20 LUFS with its natural peaks (about 10 dB above its loudness),
  as a home-studio podcast is recorded;
- high range: a near voice at full level, then a far one 16 dB quieter, with short loud
  claps between words: the loudness range of a two-person interview on one microphone.

Each comes as a small video (the picture a plain pattern) so the same file feeds the video
formats and the sound-only ones.
"""

from __future__ import annotations

import subprocess
from pathlib import Path

from .fixtures import real_speech

KINDS = ("typical", "high range")

_MONO = "aresample=48000,pan=mono|c0=0.5*c0+0.5*c1"
_SOUND = {
    "typical": f"[0:a]{_MONO},volume=-4.5dB[speech]",
    # Claps: 20 ms of pink noise every 7 s, the first 3.5 s in (a clap on the first sample is
    # not what a recording starts with, and no limiter can look ahead of it).
    "high range": (
        f"[0:a]{_MONO},asplit=2[near][far];[near]atrim=0:6[n];[far]atrim=6,volume=-16dB[f];"
        "[n][f]concat=n=2:v=0:a=1[voices];"
        "anoisesrc=c=pink:a=0.8:r=48000:d=11,volume='if(lt(mod(t+3.5\\,7)\\,0.02)\\,1\\,0)':eval=frame[claps];"
        "[voices][claps]amix=inputs=2:normalize=0:duration=first[speech]"
    ),
}


def podcast_recording(kind: str, folder: Path) -> Path | None:
    """The recording of `kind` (one of KINDS) in `folder`, made once; None without the real speech."""
    speech = real_speech()
    if speech is None:
        return None
    path = folder / f"podcast-{kind.replace(' ', '-')}.mov"
    if not path.exists():
        partial = path.with_suffix(".partial.mov")
        subprocess.run(
            ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", str(speech), "-f", "lavfi",
             "-i", "testsrc2=size=160x90:rate=30", "-filter_complex", _SOUND[kind],
             "-map", "1:v", "-map", "[speech]", "-shortest", "-c:v", "libx264", "-preset", "ultrafast",
             "-c:a", "pcm_s16le", "-f", "mov", str(partial)],
            check=True,
        )  # fmt: skip
        partial.rename(path)
    return path
