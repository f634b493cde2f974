"""The export renderer: turns an edit into a frame-exact media file with every effect.

Modules, in the order an export uses them:

- `request`: reads and checks the `POST /export` body (`ExportRequest`); a bad field is a
  `RequestError` naming it (422).
- `preflight`: file checks (inputs readable, output folder writable, the output none of the
  inputs) and the inputs' facts from ffprobe (`facts`).
- `layout`: what the output holds (picture, frame size and rate, sample rate, channels) and
  whether a fast export may copy the streams unchanged.
- `timeline`: the keep segments laid out on the output in whole frames and samples; `cues`
  re-times caption words onto it; `envelope` builds the gain curves of mute/gain zones and of
  music ducking.
- `graph`: the pure builder of ffmpeg command lines and filter graphs; `cutting` builds the
  chains that cut the keep segments out of the picture and the sound.
- `runner`: runs the analysis passes (speech detection for ducking, the loudness measurement
  of two-pass normalisation) and the render, into a temporary file beside the target that is
  renamed only on success.
- `progress` and `routes`: the HTTP side.

Modes: "fast" copies the streams without re-encoding when the request keeps the whole file
and asks for no effect (sidecar captions allowed; the resolution does not apply to a copy);
every other export, a fast one included, is re-encoded so that cuts are frame-exact.

Progress and concurrency: one export runs at a time. While it runs, `GET /export/progress`
answers `{"running": true, "percent": 0-100, "stage": ...}`, the percentage read from
ffmpeg's `-progress pipe:1` report and weighted over the export's passes; when none runs,
`running` is false and `percent` is 100 after a success and 0 after a failure. A second
`POST /export` while one runs is refused with 409 and a `detail` saying so. A client that
disconnects stops its export: ffmpeg is ended and the temporary file removed.

Errors are JSON `{"detail": text}`: 400 for a body that is not JSON, 422 for a request that
cannot be exported as it stands (the text starts with the field's name), 409 while busy, 500
when ffmpeg fails (with the tail of its standard error).
"""
