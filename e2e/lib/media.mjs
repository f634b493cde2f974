// Small generated recordings for tests: a moving test picture and a sound, H.264/AAC in MP4.
import { execFileSync } from "node:child_process";

/**
 * Writes a `seconds`-long 320x240, 25 fps clip to `file`. `sound` is an ffmpeg lavfi audio
 * source; by default a 440 Hz tone throughout.
 */
export function makeTestClip(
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
