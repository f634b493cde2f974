"""The local processing service: `service.py` listens on 127.0.0.1:8000 (QUILLORA_SERVICE_PORT
overrides the port) until it is interrupted."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from quillora_backend.service.app import main  # noqa: E402

if __name__ == "__main__":
    main()
