"""The host's export commands (`video_editor.py export_*`) rendered from small generated clips
through the export renderer, and checked with ffprobe."""

import json
import subprocess

import pytest
from conftest import duration, ffmpeg, probe

FRAME = 1 / 25
KEEP = [{"start": 0.5, "end": 1.5}, {"start": 2.0, "end": 3.2}]
KEPT_LENGTH = 2.2


def keep_json(segments=KEEP) -> str:
    return json.dumps(segments, separators=(",", ":"))


def streams(path):
    return {s["codec_type"]: s for s in probe(path)["streams"]}


def test_reencode_cuts_exactly_and_scales(script, video, tmp_path):
    out = tmp_path / "edited.mp4"
    run = script("video_editor.py", "export_reencode", str(video), str(out), keep_json(), "720p", "mp4")
    assert run.json() == {"output_path": str(out)}
    assert abs(duration(out) - KEPT_LENGTH) <= FRAME
    found = streams(out)
    assert (found["video"]["width"], found["video"]["height"]) == (960, 720)
    assert found["video"]["codec_name"] == "h264" and found["audio"]["codec_name"] == "aac"
    assert [p.name for p in tmp_path.iterdir()] == ["edited.mp4"]  # no temporary file left


def test_reencode_picks_the_frames_of_the_keep_segments(script, video, tmp_path):
    """The first frame of the output is the source frame at the first segment's start."""
    out = tmp_path / "edited.mp4"
    segments = [{"start": 1.0, "end": 1.4}]
    script("video_editor.py", "export_reencode", str(video), str(out), keep_json(segments), "original", "mp4").json()

    def frame(path, at):
        return subprocess.run(
            ["ffmpeg", "-nostdin", "-v", "error", "-ss", str(at), "-i", str(path), "-frames:v", "1",
             "-vf", "scale=32:24,format=gray", "-f", "rawvideo", "-"],
            capture_output=True, check=True,
        ).stdout  # fmt: skip

    first, wanted, neighbour = frame(out, 0), frame(video, 1.0), frame(video, 1.2)
    assert sum(abs(a - b) for a, b in zip(first, wanted)) < sum(abs(a - b) for a, b in zip(first, neighbour))


@pytest.mark.parametrize("hint, suffix, codecs", [("webm", ".webm", {"vp9", "opus"}), ("wav", ".wav", {"pcm_s16le"})])
def test_reencode_formats(script, video, tmp_path, hint, suffix, codecs):
    out = tmp_path / f"edited{suffix}"
    script("video_editor.py", "export_reencode", str(video), str(out), keep_json([KEEP[0]]), "720p", hint).json()
    assert {s["codec_name"] for s in probe(out)["streams"]} == codecs
    assert abs(duration(out) - 1.0) <= FRAME


def test_reencode_of_audio_only_source(script, tone, tmp_path):
    out = tmp_path / "tone_edited.wav"
    script("video_editor.py", "export_reencode", str(tone), str(out), keep_json(), "1080p", "wav").json()
    # the tone lasts 3 s: the second segment (2.0-3.2) ends with the media
    assert duration(out) == pytest.approx(1.0 + 1.0, abs=0.002)


def test_stream_copy_copies_a_whole_file_and_cuts_exactly_at_the_source_size(script, intra_video, tmp_path):
    whole, cut = tmp_path / "copy.mkv", tmp_path / "cut.mkv"
    everything = keep_json([{"start": 0, "end": 4}])
    assert script("video_editor.py", "export_stream_copy", str(intra_video), str(whole), everything).json() == {
        "output_path": str(whole)
    }
    assert {s["codec_name"] for s in probe(whole)["streams"]} == {"mjpeg", "pcm_s16le"}
    # Cuts cannot be copied exactly, so they are re-encoded, keeping the frame size.
    script("video_editor.py", "export_stream_copy", str(intra_video), str(cut), keep_json()).json()
    assert abs(duration(cut) - KEPT_LENGTH) <= FRAME
    assert (streams(cut)["video"]["width"], streams(cut)["video"]["height"]) == (320, 240)


def test_burnt_in_captions_change_the_picture(script, video, tmp_path):
    subs = tmp_path / "captions.srt"
    subs.write_text("1\n00:00:00,000 --> 00:00:04,000\nHELLO CAPTIONS\n", encoding="utf-8")
    plain, burnt = tmp_path / "plain.mp4", tmp_path / "burnt.mp4"
    script("video_editor.py", "export_reencode", str(video), str(plain), keep_json(), "720p", "mp4").json()
    run = script("video_editor.py", "export_reencode_with_subs", str(video), str(burnt), keep_json(), str(subs), "720p", "mp4")
    assert run.json() == {"output_path": str(burnt)}
    assert abs(duration(burnt) - KEPT_LENGTH) <= FRAME

    def bottom_band(path):
        return subprocess.run(
            ["ffmpeg", "-nostdin", "-v", "error", "-ss", "0.5", "-i", str(path), "-frames:v", "1",
             "-vf", "crop=iw:ih/4:0:ih*3/4,scale=96:18,format=gray", "-f", "rawvideo", "-"],
            capture_output=True, check=True,
        ).stdout  # fmt: skip

    differing = sum(abs(a - b) > 40 for a, b in zip(bottom_band(plain), bottom_band(burnt)))
    assert differing > 20


def test_the_input_is_never_overwritten(script, video, tmp_path):
    copy = tmp_path / "source.mp4"
    copy.write_bytes(video.read_bytes())
    before = copy.read_bytes()
    for command, extra in [("export_reencode", ["720p", "mp4"]), ("export_stream_copy", [])]:
        error = script("video_editor.py", command, str(copy), str(copy), keep_json(), *extra).error()
        assert "output_path: " in error and "input" in error
    assert copy.read_bytes() == before


def test_a_refused_export_leaves_an_existing_output_untouched(script, video, tmp_path):
    out = tmp_path / "edited.mp4"
    out.write_bytes(b"previous export")
    error = script("video_editor.py", "export_reencode", str(video), str(out), "[]", "720p", "mp4").error()
    assert "nothing to export" in error
    assert out.read_bytes() == b"previous export"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["edited.mp4"]


@pytest.mark.parametrize(
    "args, message",
    [
        (["720p", "avi"], "format: must be one of mp4, mov, webm, mkv, wav, mp3, m4a, not 'avi'"),
        (["8k", "mp4"], "resolution: must be one of 720p, 1080p, 4k or original, not '8k'"),
    ],
)
def test_bad_export_options(script, video, tmp_path, args, message):
    assert message in script("video_editor.py", "export_reencode", str(video), str(tmp_path / "o.mp4"), keep_json(), *args).error()


def test_bad_keep_segment_json_and_missing_subtitles(script, video, tmp_path):
    out = str(tmp_path / "o.mp4")
    assert "not valid JSON" in script("video_editor.py", "export_stream_copy", str(video), out, "[{").error()
    missing = str(tmp_path / "none.srt")
    error = script("video_editor.py", "export_reencode_with_subs", str(video), out, keep_json(), missing, "720p", "mp4").error()
    assert "subtitle_path: file not found" in error


def test_captions_cannot_be_burnt_into_audio(script, tone, tmp_path):
    subs = tmp_path / "c.srt"
    subs.write_text("1\n00:00:00,000 --> 00:00:01,000\nhi\n")
    error = script("video_editor.py", "export_reencode_with_subs", str(tone), str(tmp_path / "o.wav"), keep_json(), str(subs), "720p", "wav").error()
    assert "subtitle_path: subtitles can only be burnt into a picture" in error


def test_an_ffmpeg_failure_carries_its_message(script, tmp_path):
    broken = tmp_path / "broken.mp4"
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x64:rate=5:duration=1", "-c:v", "libx264", str(broken))
    broken.write_bytes(broken.read_bytes()[:200])
    error = script("video_editor.py", "export_reencode", str(broken), str(tmp_path / "o.mp4"), keep_json(), "720p", "mp4").error()
    assert "broken.mp4" in error or "Invalid data" in error or "moov atom" in error
