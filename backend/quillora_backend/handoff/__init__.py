"""Handing the edit to other editors as a timeline: MLT XML as Shotcut and as Kdenlive save
their projects, CMX 3600 EDL and FCPXML 1.10, each describing exactly what the renderer would
keep.

- `clips`: the edit as frame-exact clips (pure); `timecode`: SMPTE timecode (pure).
- `mlt` (Shotcut and Kdenlive), `edl`, `fcpxml`: the writers, pure functions of an `Edit` to text.
- `export`: reads a `POST /export/timeline` body, reads the recording's facts, writes the
  file (under a temporary name, renamed when written); `routes` mounts it.
"""
