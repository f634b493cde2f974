"""The export routes through aiohttp's test client, on an application holding only them."""

import asyncio

from aiohttp import web
from aiohttp.test_utils import TestClient, TestServer
from conftest import duration

from quillora_backend.export.routes import BUSY_MESSAGE, TRACKER_KEY, add_export_routes

ONE_SECOND = [{"start": 0, "end": 1}]


def call(steps):
    """Run `steps(client, app)` against a fresh application with the export routes."""

    async def main():
        app = web.Application()
        add_export_routes(app)
        async with TestClient(TestServer(app)) as client:
            return await steps(client, app)

    return asyncio.run(main())


async def answer(response):
    return response.status, await response.json()


def test_a_good_request_exports_and_reports_progress(video, tmp_path):
    out = tmp_path / "clip.mp4"
    body = {"input_path": str(video), "output_path": str(out), "keep_segments": [{"start": 1, "end": 2}],
            "mode": "fast", "format": "mp4"}  # fmt: skip

    async def steps(client, app):
        exported = await answer(await client.post("/export", json=body))
        progress = await answer(await client.get("/export/progress"))
        return exported, progress

    (status, result), (_, progress) = call(steps)
    assert status == 200 and result["output_path"] == str(out)
    assert abs(duration(out) - 1.0) <= 1 / 25
    assert progress == {"running": False, "percent": 100.0, "stage": "done"}


def test_refusals(video, tmp_path):
    good = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND}

    async def steps(client, app):
        return [
            await answer(await client.post("/export", json={**good, "keep_segments": [{"start": 2, "end": 1}]})),
            await answer(await client.post("/export", json={**good, "format": "gif"})),
            await answer(await client.post("/export", json={**good, "output_path": str(video)})),
            await answer(await client.post("/export", json={**good, "input_path": str(tmp_path / "none.mp4")})),
            await answer(await client.post("/export", data=b"{not json", headers={"Content-Type": "application/json"})),
        ]

    reversed_segment, bad_format, overwrite, missing, not_json = call(steps)
    assert reversed_segment[0] == 422 and reversed_segment[1]["detail"].startswith("keep_segments[0]: ")
    assert bad_format[0] == 422 and bad_format[1]["detail"].startswith("format: ")
    assert overwrite[0] == 422 and "input" in overwrite[1]["detail"]
    assert missing[0] == 422 and missing[1]["detail"].startswith("input_path: file not found")
    assert not_json[0] == 400
    assert list(tmp_path.iterdir()) == []


def test_a_second_export_is_refused_while_one_runs(video, tmp_path):
    body = {"input_path": str(video), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND}

    async def steps(client, app):
        tracker = app[TRACKER_KEY]
        assert tracker.try_start()  # an export is under way
        tracker.report(42.0, "render")
        progress = await answer(await client.get("/export/progress"))
        refused = await answer(await client.post("/export", json=body))
        tracker.finish(succeeded=False)
        return progress, refused

    (_, progress), (status, refused) = call(steps)
    assert progress == {"running": True, "percent": 42.0, "stage": "render"}
    assert status == 409 and refused == {"detail": BUSY_MESSAGE}
    assert not (tmp_path / "out.mp4").exists()


def test_a_failed_export_frees_the_renderer(tone, tmp_path):
    body = {"input_path": str(tone), "output_path": str(tmp_path / "out.mp4"), "keep_segments": ONE_SECOND,
            "captions": "burn-in", "words": []}  # fmt: skip

    async def steps(client, app):
        failed = await answer(await client.post("/export", json=body))
        return failed, app[TRACKER_KEY].snapshot()

    (status, failed), snapshot = call(steps)
    assert status == 422 and failed["detail"].startswith("captions: ")
    assert snapshot["running"] is False
