"""Speech recognition shared by transcribe.py and the processing service.

faster-whisper is used when it is importable; otherwise Debian's pocketsphinx with its
English model.
"""

from .engine import EngineInfo, describe_engine, engine_name, transcribe_file

__all__ = ["EngineInfo", "describe_engine", "engine_name", "transcribe_file"]
