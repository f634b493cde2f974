"""Starting the processing service as a child process and talking raw HTTP to it."""

import http.client
import json
import os
import secrets
import socket
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

SERVICE = Path(__file__).resolve().parents[1] / "service.py"
APP_ORIGIN = "quillora://app"
SECRET_HEADER = "X-Quillora-Secret"
# One secret per test run, as the launcher makes one per launch.
SECRET = secrets.token_hex(32)


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@dataclass
class Reply:
    status: int
    headers: dict
    body: bytes

    def json(self):
        return json.loads(self.body)


class Service:
    def __init__(self, port: int, env: dict, preexec_fn=None):
        self.port = port
        self.process = subprocess.Popen(
            [sys.executable, str(SERVICE)],
            env={**os.environ, "QUILLORA_SERVICE_SECRET": SECRET, **env, "QUILLORA_SERVICE_PORT": str(port)},
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=preexec_fn,
        )  # fmt: skip
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                if self.request("GET", "/health").status == 200:
                    return
            except OSError:
                time.sleep(0.1)
        self.stop()
        raise RuntimeError("the service did not start")

    def request(self, method, path, body=None, headers=None, host=None, secret: str | None = SECRET) -> Reply:
        """Sends the run's secret as the header unless `secret` says otherwise (None: no secret)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        try:
            # host "" sends no Host header at all
            sent = {"Host": f"127.0.0.1:{self.port}" if host is None else host}
            if secret is not None:
                sent[SECRET_HEADER] = secret
            sent.update(headers or {})
            if sent["Host"] == "":
                del sent["Host"]
            data = body
            if isinstance(body, (dict, list)):
                data = json.dumps(body).encode()
                sent.setdefault("Content-Type", "application/json")
            connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            for name, value in sent.items():
                connection.putheader(name, value)
            if data is not None and "Content-Length" not in sent:
                connection.putheader("Content-Length", str(len(data)))
            connection.endheaders(data)
            response = connection.getresponse()
            return Reply(response.status, {k.lower(): v for k, v in response.getheaders()}, response.read())
        finally:
            connection.close()

    def grant(self, use: str, *paths) -> None:
        """Grants paths as the window does after a dialog: "open" to serve them, "save" to write."""
        for path in paths:
            assert self.post("/paths/grant", {"path": str(path), "use": use}).status == 200

    def get(self, path, **kw) -> Reply:
        return self.request("GET", path, **kw)

    def post(self, path, body, **kw) -> Reply:
        return self.request("POST", path, body, **kw)

    def stop(self) -> str:
        self.process.terminate()
        try:
            _, err = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
        return err.decode("utf-8", errors="replace")
