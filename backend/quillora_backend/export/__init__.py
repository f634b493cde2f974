"""The export renderer: turns an edit into a frame-exact media file with every effect.

It is the one renderer: `POST /export` (`routes`) and the host's export commands
(`video_editor.py`, through `commands`) both build an `ExportRequest` and run it here.

Modules, in the order an export uses them:

- `request`: reads and checks the `POST /export` body (`ExportRequest`); a bad field is a
  `FieldError` naming it. Keep segments are merged where they overlap or touch.
- `preflight`: file checks (inputs readable, output folder writable, the output none of the
  inputs) and the inputs' facts from ffprobe (`media_info`, the one reader of media facts).
- `formats`: the one table of output formats and of resolutions.
- `layout`: what the output holds (picture, frame size and rate, sample rate, channels) and
  whether a fast export may copy the streams unchanged.
- `timeline`: the keep segments laid out on the output in whole frames and samples; `cues`
  re-times caption words onto it; `envelope` builds the gain curves of mute/gain zones and of
  music ducking.
- `graph`: the pure builder of ffmpeg command lines and filter graphs; `cutting` builds the
  filters that cut the keep segments out of the picture and the sound; `reading` decides
  where the picture is read in runs that skip long cut stretches.
- `loudness`: fits loudness normalisation (one gain, then a true-peak limiter where the
  peaks need it) to what the measurement passes find.
- `runner`: runs the analysis passes (speech detection for ducking, the loudness measurements
  of normalisation) and the render, into a temporary file beside the target that is
  renamed only on success (and entered in the journal of unfinished outputs meanwhile).
- `progress` and `routes`: the HTTP side; `commands`: the host's command-line side.

Modes: "fast" copies the streams without re-encoding when the request keeps the whole file
and asks for no effect (sidecar captions allowed); every other export, a fast one included,
is re-encoded so that cuts are frame-exact. A fast export that is re-encoded keeps the
source's frame size: the resolution applies to "reencode" only.

Where speed zones overlap, the first one listed that holds a time decides, as in playback.
Burnt-in captions on an export without picture are left out, and the answer's `notes` say so.

Progress and concurrency: one export runs at a time. While it runs, `GET /export/progress`
answers `{"running": true, "percent": 0-100, "stage": ...}`, the percentage read from
ffmpeg's `-progress pipe:1` report and weighted over the export's passes; afterwards
`running` is false, `stage` is "done" (percent 100), "failed" or "cancelled" (percent 0).
A second `POST /export` while one runs is refused (`Busy`, 409). Closing the request cancels
the export: ffmpeg is stopped, the temporary file removed, and a file already at the output
path is left as it was.

Errors are the library's (`errors.py`), turned into statuses by the service's one boundary:
400 for a request that cannot be exported as it stands (the text starts with the field's
name), 404 for a missing input file, 409 while busy, 500 when ffmpeg fails (with the tail of
its standard error).
"""
