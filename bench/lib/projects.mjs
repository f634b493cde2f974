// Project files and a media clip for the benchmarks of the real window.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";

const VOCABULARY = ["so", "today", "we", "talk", "about", "editing", "spoken", "video", "with", "words"];
export const WORDS_PER_SEGMENT = 25;

/** A ten-second test clip with sound, so the player knows a duration and zones can be made. */
export function makeClip(folder) {
  const clip = path.join(folder, "bench clip.mp4");
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=10",
    "-f", "lavfi", "-i", "sine=frequency=220:sample_rate=16000:duration=10",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", clip,
  ]);
  return clip;
}

/**
 * Writes `<name>.qprj` in `folder`: `count` words 0.3 s apart, the first one `firstWord`, in
 * segments of 25 with alternating speakers, as the editor writes projects.
 */
export function writeProject(folder, name, count, firstWord, clip) {
  const words = Array.from({ length: count }, (_, i) => ({
    word: i === 0 ? firstWord : VOCABULARY[i % VOCABULARY.length],
    start: +(i * 0.3).toFixed(3),
    end: +(i * 0.3 + 0.25).toFixed(3),
    confidence: 0.9,
  }));
  const segments = [];
  for (let first = 0; first < count; first += WORDS_PER_SEGMENT) {
    const part = words.slice(first, first + WORDS_PER_SEGMENT);
    segments.push({
      id: segments.length,
      start: part[0].start,
      end: part.at(-1).end,
      text: part.map((word) => word.word).join(" "),
      words: part,
      speaker: `SPEAKER_0${segments.length % 2}`,
    });
  }
  const time = new Date().toISOString();
  const project = {
    version: 1,
    videoPath: clip,
    words,
    segments,
    cutRanges: [],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    silenceTrimGroups: [],
    timelineMarkers: [],
    language: "en",
    createdAt: time,
    modifiedAt: time,
    zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
    additionalClips: [],
  };
  const file = path.join(folder, `${name}.qprj`);
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}
