"""The export routes through aiohttp's test client, on an application holding only them and
the service's error boundary."""

import asyncio
from pathlib import Path

import aiohttp
import pytest
from aiohttp import web
from aiohttp.test_utils import TestClient, TestServer
from conftest import duration, recording

from quillora_backend.atomic import unfinished_outputs
from quillora_backend.export.routes import BUSY_MESSAGE, TRACKER_KEY, add_export_routes
from quillora_backend.service.app import errors_as_json
from quillora_backend.service.grants import GRANTS_KEY, add_grant_routes

ONE_SECOND = [{"start": 0, "end": 1}]


def call(steps, *saves):
    """Run `steps(client, app)` against a fresh application with the export routes, the
    `saves` granted as output paths (as the window grants a save dialog's answer)."""

    async def main():
        app = web.Application(middlewares=[errors_as_json])
        add_grant_routes(app)
        for path in saves:
            app[GRANTS_KEY].grant("save", str(path))
        add_export_routes(app)
        async with TestClient(TestServer(app)) as client:
            return await steps(client, app)

    return asyncio.run(main())


async def answer(response):
    return response.status, await response.json()


@pytest.fixture(scope="module")
def long_video(media: Path) -> Path:
    """10 s of picture and sound, long enough for an export to be stopped while it renders."""
    return recording(media / "long.mp4", 10)


def test_a_good_request_exports_and_reports_progress(video, tmp_path):
    out = tmp_path / "clip.mp4"
    body = {"input_path": str(video), "output_path": str(out), "keep_segments": [{"start": 1, "end": 2}],
            "mode": "fast", "format": "mp4"}  # fmt: skip

    async def steps(client, app):
        exported = await answer(await client.post("/export", json=body))
        progress = await answer(await client.get("/export/progress"))
        return exported, progress

    (status, result), (_, progress) = call(steps, out)
    assert status == 200 and result["output_path"] == str(out)
    assert abs(duration(out) - 1.0) <= 1 / 25
    assert progress == {"running": False, "percent": 100.0, "stage": "done"}


def test_an_output_no_save_dialog_gave_is_refused_and_nothing_is_written(video, tmp_path):
    chosen, other = tmp_path / "chosen.mp4", tmp_path / "passwd"
    other.write_text("root:x:0:0\n")
    body = {"input_path": str(video), "keep_segments": ONE_SECOND, "mode": "fast", "format": "mp4"}

    async def steps(client, app):
        refused = await answer(await client.post("/export", json={**body, "output_path": str(other)}))
        granted = await client.post("/paths/grant", json={"path": str(chosen), "use": "save"})
        exported = await answer(await client.post("/export", json={**body, "output_path": str(chosen)}))
        return refused, granted.status, exported

    (status, refused), granted, (exported, _) = call(steps)
    assert status == 403 and refused["detail"] == (
        f"output_path: {other} was not chosen in a save dialog; the service writes only there"
    )
    assert other.read_text() == "root:x:0:0\n"
    assert granted == 200 and exported == 200 and chosen.exists()


def test_refusals(video, tmp_path):
    good = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND}

    async def steps(client, app):
        return [
            await answer(await client.post("/export", json={**good, "keep_segments": [{"start": 2, "end": 1}]})),
            await answer(await client.post("/export", json={**good, "format": "gif"})),
            await answer(await client.post("/export", json={**good, "output_path": str(video)})),
            await answer(await client.post("/export", json={**good, "input_path": str(tmp_path / "none.mp4")})),
            await answer(await client.post("/export", data=b"{not json", headers={"Content-Type": "application/json"})),
            await answer(await client.post("/export", json={**good, "output_path": str(tmp_path / "no" / "o.mp4")})),
        ]

    reversed_segment, bad_format, overwrite, missing, not_json, no_folder = call(steps, tmp_path / "out.mp4", tmp_path / "no" / "o.mp4")
    assert reversed_segment[0] == 400 and reversed_segment[1]["detail"].startswith("keep_segments[0]: ")
    assert bad_format[0] == 400 and bad_format[1]["detail"].startswith("format: ")
    assert overwrite[0] == 400 and "input" in overwrite[1]["detail"]
    assert missing[0] == 404 and missing[1]["detail"].startswith("input_path: file not found")
    assert not_json[0] == 400 and not_json[1]["detail"].startswith("body: not valid JSON")
    assert no_folder[0] == 400 and no_folder[1]["detail"].startswith("output_path: the folder does not exist")
    assert list(tmp_path.iterdir()) == []


def test_a_second_export_is_refused_while_one_runs(video, tmp_path):
    body = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND}

    async def steps(client, app):
        tracker = app[TRACKER_KEY]
        assert tracker.try_start()  # an export is under way
        tracker.report(42.0, "render")
        progress = await answer(await client.get("/export/progress"))
        refused = await answer(await client.post("/export", json=body))
        tracker.finish("failed")
        return progress, refused

    (_, progress), (status, refused) = call(steps, tmp_path / "out.mp4")
    assert progress == {"running": True, "percent": 42.0, "stage": "render"}
    assert status == 409 and refused == {"detail": BUSY_MESSAGE}
    assert not (tmp_path / "out.mp4").exists()


def test_a_failed_export_frees_the_renderer(video, tmp_path, monkeypatch):
    body = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND}
    monkeypatch.setenv("PATH", "/nonexistent")  # no ffmpeg: the render fails

    async def steps(client, app):
        failed = await answer(await client.post("/export", json=body))
        return failed, app[TRACKER_KEY].snapshot()

    (status, failed), snapshot = call(steps, tmp_path / "out.mp4")
    assert status == 500 and "ffprobe" in failed["detail"]
    assert snapshot == {"running": False, "percent": 0.0, "stage": "failed"}


def test_closing_the_request_cancels_the_export_and_keeps_the_old_file(long_video, tmp_path):
    out = tmp_path / "edited.webm"
    out.write_bytes(b"the previous export")
    # VP9 at 720p: many seconds of work, stopped soon after it starts.
    body = {"input_path": str(long_video), "output_path": str(out), "keep_segments": [{"start": 0, "end": 10}],
            "mode": "reencode", "resolution": "720p", "format": "webm"}  # fmt: skip

    async def progress(client):
        return await (await client.get("/export/progress")).json()

    async def steps(client, app):
        posting = asyncio.ensure_future(client.post("/export", json=body))
        while not ((seen := await progress(client))["running"] and seen["percent"] > 0):
            assert not posting.done(), "the export ended before it could be cancelled"
            await asyncio.sleep(0.05)
        posting.cancel()  # the user pressed "Cancel": the request is closed
        with pytest.raises((asyncio.CancelledError, aiohttp.ClientError)):
            await posting
        while (final := await progress(client))["running"]:
            await asyncio.sleep(0.05)
        return seen, final

    seen, final = call(steps, out)
    assert 0 < seen["percent"] < 100 and seen["stage"] == "render"
    assert final == {"running": False, "percent": 0.0, "stage": "cancelled"}
    assert [p.name for p in tmp_path.iterdir()] == ["edited.webm"]  # no partial file beside it
    assert out.read_bytes() == b"the previous export"
    assert not list(unfinished_outputs().folder.glob("*.json"))


def test_captions_of_an_export_are_timed_on_its_frames_and_need_an_opened_recording(video, tmp_path):
    """Keep 0-1.013 s and 2-3 s of a 25 fps recording: the first piece is 25 whole frames, so a
    word at 2.1-2.5 s is heard at 1.1-1.5 s in the exported file, not at 1.113 s."""
    body = {"input_path": str(video), "output_path": str(tmp_path / "talk.vtt"), "captions_format": "vtt",
            "keep_segments": [{"start": 0, "end": 1.013}, {"start": 2, "end": 3}],
            "words": [{"word": "again", "start": 2.1, "end": 2.5}]}  # fmt: skip

    async def steps(client, app):
        refused = await answer(await client.post("/export/captions", json=body))
        app[GRANTS_KEY].grant("open", str(video))
        return refused, await answer(await client.post("/export/captions", json=body))

    (refused, _), (status, result) = call(steps)
    assert refused == 403
    assert status == 200 and result == {"text": "WEBVTT\n\n00:00:01.100 --> 00:00:01.500\nagain\n"}
    assert not (tmp_path / "talk.vtt").exists()  # the window writes it
