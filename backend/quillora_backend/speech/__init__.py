"""Speech recognition shared by transcribe.py and the processing service.

faster-whisper is used when it is importable; otherwise Debian's pocketsphinx with its
English model.
"""

from .engine import transcribe_file

__all__ = ["transcribe_file"]
