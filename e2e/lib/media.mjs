// Small media files made with ffmpeg for the tests.
import { execFileSync } from "node:child_process";

/**
 * An mp4 of the test picture and a sound, `seconds` long, written to `file`. `sound` is an
 * ffmpeg lavfi audio source; by default a 440 Hz tone throughout.
 */
export function makeToneClip(
  file,
  seconds,
  sound = `sine=frequency=440:sample_rate=48000:duration=${seconds}`,
) {
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", `testsrc=size=320x240:rate=25:duration=${seconds}`,
    "-f", "lavfi", "-i", sound,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", file,
  ]);
  return file;
}
