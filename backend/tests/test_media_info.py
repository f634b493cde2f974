"""Media information from ffprobe."""

import pytest
from quillora_backend.media_info import facts_from_probe, video_info


def test_cover_art_does_not_make_an_audio_file_a_video():
    probe = {
        "format": {"format_name": "mp3", "duration": "12.5"},
        "streams": [
            {"index": 0, "codec_type": "audio", "codec_name": "mp3"},
            {"index": 1, "codec_type": "video", "codec_name": "mjpeg", "width": 500, "height": 500,
             "avg_frame_rate": "0/0", "disposition": {"attached_pic": 1}},
        ],
    }  # fmt: skip
    info = video_info(facts_from_probe("/m/song.mp3", probe), 1234)
    assert info == {"duration": 12.5, "size": 1234, "format": "mp3", "width": 0, "height": 0,
                    "codec": "mp3", "fps": 0.0}  # fmt: skip


def test_video_info_of_a_video(script, video):
    info = script("video_editor.py", "get_video_info", str(video)).json()
    assert list(info) == ["duration", "size", "format", "width", "height", "codec", "fps"]
    assert info["duration"] == pytest.approx(4.0, abs=0.05)
    assert info["size"] == video.stat().st_size
    assert "mp4" in info["format"]
    assert (info["width"], info["height"], info["codec"], info["fps"]) == (320, 240, "h264", 25.0)


def test_video_info_of_audio_only(script, tone):
    info = script("video_editor.py", "get_video_info", str(tone)).json()
    assert (info["width"], info["height"], info["fps"], info["format"]) == (0, 0, 0.0, "wav")
    assert info["duration"] == pytest.approx(3.0, abs=0.01)


@pytest.mark.parametrize("name, expected", [("missing.mp4", "not found"), ("not-media.txt", "failed")])
def test_video_info_errors(script, tmp_path, name, expected):
    (tmp_path / "not-media.txt").write_text("hello")
    assert expected in script("video_editor.py", "get_video_info", str(tmp_path / name)).error()


def test_a_path_that_looks_like_a_protocol_is_read_as_a_file(script, tmp_path, tone):
    odd = tmp_path / "concat:x|y.wav"
    odd.write_bytes(tone.read_bytes())
    run = script("video_editor.py", "get_video_info", odd.name, cwd=tmp_path)
    assert run.json()["codec"] == "pcm_s16le"
