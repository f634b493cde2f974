// Small frame pictures along the timeline, taken from the player's own video element:
// it seeks to each time in turn, draws the frame into a 160 × 90 canvas and keeps it as
// a JPEG data URL. Pictures are cached for the whole run, keyed by media, time and size.

export const THUMBNAIL_SETTING_KEY = "quillora:showThumbnails";
/** Seconds between two pictures. */
export const THUMBNAIL_INTERVAL = 10;
const SEEK_WAIT_MS = 500;
const JPEG_QUALITY = 0.5;

export type ThumbnailCache = Map<string, string>;

/** Times 0, 10, 20, … below the display total. */
export function thumbnailTimes(displayTotal: number): number[] {
  const times: number[] = [];
  for (let t = 0; t < displayTotal; t += THUMBNAIL_INTERVAL) times.push(t);
  return times;
}

export function thumbnailKey(src: string, time: number, width: number, height: number): string {
  return `${src}_${time.toFixed(3)}_${width}x${height}`;
}

function seekTo(video: HTMLVideoElement, time: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      video.removeEventListener("seeked", done);
      resolve();
    };
    const timer = setTimeout(done, SEEK_WAIT_MS);
    video.addEventListener("seeked", done);
    video.currentTime = time;
  });
}

/**
 * One picture per time, taken one after the other; the video returns to where it was
 * before the first seek. A frame that cannot be drawn is left out.
 */
export async function captureThumbnails(
  video: HTMLVideoElement,
  times: readonly number[],
  cache: ThumbnailCache,
  width = 160,
  height = 90,
): Promise<Map<number, string>> {
  const pictures = new Map<number, string>();
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  const returnTo = video.currentTime;
  let sought = false;
  try {
    for (const time of times) {
      const key = thumbnailKey(video.src, time, width, height);
      const cached = cache.get(key);
      if (cached !== undefined) {
        pictures.set(time, cached);
        continue;
      }
      if (!ctx) continue;
      sought = true;
      await seekTo(video, time);
      try {
        ctx.drawImage(video, 0, 0, width, height);
        const picture = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
        cache.set(key, picture);
        pictures.set(time, picture);
      } catch (error) {
        console.warn(`[WaveformTimeline] no thumbnail at ${time}s:`, error);
      }
    }
  } finally {
    if (sought) video.currentTime = returnTo;
  }
  return pictures;
}
