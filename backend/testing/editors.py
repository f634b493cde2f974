"""Opening a project in Shotcut or Kdenlive and reading back what the editor itself saves.

Neither editor (as Debian 12 ships them) renders or converts from the command line, so the
editor is started on a private virtual display with the project, asked through its window to
"Save As" a new file, and closed. What it saves is its own model of the project: a clip it
could not place on its timeline is missing there, and a file it opened as a plain media clip
instead of a project saves without that timeline. The saved timeline's clips and length are
therefore what the editor's timeline held.

Needs Xvfb, xdotool and dbus-run-session besides the editor; `missing_tools` says which are
absent.
"""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass
from fractions import Fraction
from pathlib import Path
from xml.etree import ElementTree

SCREEN = "1600x1000x24"
# Measured under Xvfb on 2 cores: Shotcut shows its window in about 3 s and Kdenlive in
# about 10 s; both save in well under a second. The limits leave room for a loaded machine.
WINDOW_TIMEOUT = 90.0
SETTLE_SECONDS = 2.0  # the timeline draws its clips after the title changes
SAVE_TIMEOUT = 60.0
SAVE_AS_PRESSES = 3
SAVE_AS_TIMEOUT = 15.0


@dataclass(frozen=True)
class Editor:
    program: str
    extension: str
    title: str  # a word every title of its main window holds

    def command(self, project: Path, appdata: Path) -> list[str]:
        if self.program == "shotcut":
            return ["shotcut", "--noupgrade", "--appdata", str(appdata), str(project)]
        return ["kdenlive", str(project)]


SHOTCUT = Editor("shotcut", ".mlt", "Shotcut")
KDENLIVE = Editor("kdenlive", ".kdenlive", "Kdenlive")


def missing_tools(editor: Editor) -> list[str]:
    return [tool for tool in (editor.program, "Xvfb", "xdotool", "dbus-run-session") if shutil.which(tool) is None]


class EditorFailed(AssertionError):
    pass


def _xdotool(display: str, *args: str) -> str:
    done = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display}, capture_output=True,
                          text=True, timeout=20)  # fmt: skip
    return done.stdout.strip()


def _windows(display: str, title: str) -> list[str]:
    return _xdotool(display, "search", "--onlyvisible", "--name", title).split()


def _wait(what: str, until, timeout: float, log: Path):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = until()
        if found:
            return found
        time.sleep(0.25)
    tail = log.read_text(errors="replace")[-3000:] if log.exists() else ""
    raise EditorFailed(f"{what} within {timeout:.0f} s; the editor's output ends:\n{tail}")


def _complete(path: Path) -> bool:
    try:
        ElementTree.parse(path)
        return True
    except (OSError, ElementTree.ParseError):
        return False


class _Display:
    """A private Xvfb server for one editor, stopped on exit. A server that names its display
    but takes no connection (seen once while other test runs started displays) is replaced."""

    def __enter__(self) -> str:
        for _ in range(3):
            read, write = os.pipe()
            command = ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"]
            self.server = subprocess.Popen(command, pass_fds=(write,), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)  # fmt: skip
            os.close(write)
            with os.fdopen(read) as answer:
                display = f":{answer.readline().strip()}"
            if display != ":" and _xdotool(display, "getdisplaygeometry"):
                return display
            self.__exit__()
        raise EditorFailed("Xvfb did not start a display that takes connections")

    def __exit__(self, *_) -> None:
        self.server.terminate()
        self.server.wait(timeout=10)


def _screenshot(display: str, target: Path) -> None:
    subprocess.run(["import", "-display", display, "-window", "root", str(target)], capture_output=True, timeout=30)


def resave(editor: Editor, project: Path, work: Path, screenshot: Path | None = None) -> Path:
    """Open `project` in the editor, "Save As" a file in `work`, and return that file's path.
    `screenshot` (when given) receives the window as it showed the project; when the editor
    fails, `work` holds "failure.png", the screen as it was."""
    work.mkdir(parents=True, exist_ok=True)
    # The editor's home is short-named: its helpers' sockets live below it, and a socket's
    # path holds at most 107 bytes.
    home = Path(tempfile.mkdtemp(prefix="quillora-editor-"))
    for folder in ("config", "data", "cache", "runtime", "tmp"):
        (home / folder).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    saved = work / f"saved by {editor.program}{editor.extension}"
    log = work / f"{editor.program}.log"
    with _Display() as display:
        env = {**os.environ, "DISPLAY": display, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
               "XDG_DATA_HOME": str(home / "data"), "XDG_CACHE_HOME": str(home / "cache"),
               "XDG_RUNTIME_DIR": str(home / "runtime"), "QT_QPA_PLATFORM": "xcb",
               # Kdenlive marks a start that has not finished with a lock in the temporary
               # folder and, after a kill, asks whether to reset its settings.
               "TMPDIR": str(home / "tmp")}  # fmt: skip
        with open(log, "wb") as output:
            child = subprocess.Popen(["dbus-run-session", "--", *editor.command(project, home / "appdata")], env=env,
                                     stdout=output, stderr=subprocess.STDOUT, start_new_session=True)  # fmt: skip
        try:
            # The main window takes the project's name once the project has loaded, and the
            # splash window (named for the program) closes then.
            def loaded() -> list[str]:
                if child.poll() is not None:
                    raise EditorFailed(f"{editor.program} ended ({child.returncode}) before it showed the project:\n"
                                       + log.read_text(errors="replace")[-3000:])  # fmt: skip
                return [] if _windows(display, f"^{editor.program}$") else _windows(display, project.stem)

            window = _wait(f"{editor.program} showed no window titled with the project", loaded, WINDOW_TIMEOUT, log)[0]
            time.sleep(SETTLE_SECONDS)
            if screenshot is not None:
                _screenshot(display, screenshot)
            before = set(_xdotool(display, "search", "--onlyvisible", "--name", ".").split())
            # An editor still busy with a large timeline can miss the shortcut: press it again.
            for attempt in range(1, SAVE_AS_PRESSES + 1):
                _xdotool(display, "windowfocus", "--sync", window)
                _xdotool(display, "key", "--clearmodifiers", "ctrl+shift+s")
                try:
                    _wait(f"{editor.program} showed no Save As dialog after {attempt} presses of Ctrl+Shift+S",
                          lambda: set(_xdotool(display, "search", "--onlyvisible", "--name", ".").split()) - before,
                          SAVE_AS_TIMEOUT, log)  # fmt: skip
                    break
                except EditorFailed:
                    if attempt == SAVE_AS_PRESSES:
                        raise
            time.sleep(1.0)  # the dialog's name field takes the focus once it has drawn
            _xdotool(display, "key", "--clearmodifiers", "ctrl+a")
            _xdotool(display, "type", "--delay", "10", str(saved))
            _xdotool(display, "key", "Return")
            _wait(f"{editor.program} saved nothing", lambda: _complete(saved), SAVE_TIMEOUT, log)
        except EditorFailed:
            _screenshot(display, work / "failure.png")
            raise
        finally:
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            child.wait(timeout=10)
            shutil.rmtree(home, ignore_errors=True)
    return saved


@dataclass(frozen=True)
class Track:
    kind: str  # "video" or "audio"
    clips: int
    frames: int  # the clips' frames added up
    levels: int  # clips with a level (volume) filter


def _frames(value: str, rate: Fraction) -> int:
    """An MLT time: a frame number, or a clock time (HH:MM:SS.mmm) as the editors save it."""
    if ":" not in value:
        return int(value)
    hours, minutes, seconds = value.split(":")
    return round((int(hours) * 3600 + int(minutes) * 60 + Fraction(seconds)) * rate)


def _playlist_clips(playlist: ElementTree.Element, rate: Fraction) -> list[tuple[int, bool]]:
    """Each entry's frames, and whether it carries a level filter."""
    return [(_frames(e.get("out"), rate) - _frames(e.get("in"), rate) + 1,
             e.find("filter/property[@name='level']") is not None) for e in playlist.findall("entry")]  # fmt: skip


def _track(kind: str, clips: list[tuple[int, bool]]) -> Track:
    return Track(kind, len(clips), sum(frames for frames, _ in clips), sum(level for _, level in clips))


def timeline_tracks(saved: Path, rate: Fraction) -> list[Track]:
    """The tracks of the timeline in a project Shotcut or Kdenlive saved, bottom track first,
    leaving out the black background both put under the others."""
    root = ElementTree.parse(saved).getroot()
    by_id = {element.get("id"): element for element in root}

    def value(element: ElementTree.Element, name: str) -> str | None:
        found = element.find(f"property[@name='{name}']")
        return None if found is None else found.text

    tracks = []
    shotcut = [t for t in root.findall("tractor") if value(t, "shotcut") == "1"]
    if shotcut:
        for track in shotcut[-1].findall("track"):
            playlist = by_id[track.get("producer")]
            if playlist.get("id") == "background":
                continue
            kind = "video" if value(playlist, "shotcut:video") == "1" else "audio"
            tracks.append(_track(kind, _playlist_clips(playlist, rate)))
        return tracks
    # Kdenlive: the last tractor is the timeline; each of its tracks but the first (black) is a
    # tractor of two playlists. A file the editor opened as a plain clip saves no timeline.
    timelines = root.findall("tractor")
    for track in timelines[-1].findall("track")[1:] if timelines else []:
        tractor = by_id[track.get("producer")]
        clips = [c for t in tractor.findall("track") for c in _playlist_clips(by_id[t.get("producer")], rate)]
        kind = "audio" if value(tractor, "kdenlive:audio_track") == "1" else "video"
        tracks.append(_track(kind, clips))
    return tracks
