// Small media files made with ffmpeg for the tests.
import { execFileSync } from "node:child_process";
import path from "node:path";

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

/**
 * Spoken phrases (flite) one after another, with `pauseSeconds` of silence after each but
 * the last, under a still grey picture: a recording whose pauses are known. Written to
 * `file`; the phrases' sound files go beside it.
 */
export function makeSpokenClipWithPauses(file, phrases, pauseSeconds) {
  const inputs = [];
  phrases.forEach((phrase, i) => {
    const speech = path.join(path.dirname(file), `phrase-${i}.wav`);
    execFileSync("flite", ["-t", phrase, "-o", speech]);
    inputs.push("-i", speech);
  });
  const last = phrases.length - 1;
  const parts = phrases.map((_, i) =>
    i === last
      ? `[${i + 1}:a]aresample=48000[p${i}]`
      : `[${i + 1}:a]aresample=48000,apad=pad_dur=${pauseSeconds}[p${i}]`,
  );
  const graph = `${parts.join(";")};${phrases.map((_, i) => `[p${i}]`).join("")}concat=n=${phrases.length}:v=0:a=1[out]`;
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25", ...inputs,
    "-filter_complex", graph, "-map", "0:v", "-map", "[out]",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", file,
  ]);
  return file;
}
