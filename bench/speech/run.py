#!/usr/bin/env python3
"""Speech benchmark: word error rate, real-time factor and peak memory of faster-whisper and
pocketsphinx, against the bare faster-whisper library call on the same files in the same run.

Run: .venv/bin/python bench/speech/run.py (the measuring is done by backend/bench_speech.py).
"""

import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

if __name__ == "__main__":
    print("speech benchmark", flush=True)
    sys.exit(subprocess.run([sys.executable, str(ROOT / "backend" / "bench_speech.py")], check=False).returncode)
