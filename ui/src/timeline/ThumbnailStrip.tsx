// The optional strip of frame pictures above the waveform, shown only while the setting
// "quillora:showThumbnails" holds "true" (read once, when the timeline appears).

import { useEffect, useState } from "react";
import { useServices } from "../shell/ShellContext";
import { captureThumbnails, THUMBNAIL_SETTING_KEY, thumbnailTimes, type ThumbnailCache } from "./thumbnails";

/** Pictures live for the whole run and are shared by every timeline. */
const runCache: ThumbnailCache = new Map();

function readSetting(read: () => string | null): boolean {
  try {
    return read() === "true";
  } catch {
    return false;
  }
}

/** Pictures by time for the open media; empty while the setting is off. */
export function useThumbnails(videoUrl: string | null, displayTotal: number): ReadonlyMap<number, string> {
  const { settings, player } = useServices();
  const [enabled] = useState(() => readSetting(() => settings.getItem(THUMBNAIL_SETTING_KEY)));
  const [pictures, setPictures] = useState<ReadonlyMap<number, string>>(new Map());

  useEffect(() => {
    if (!enabled) return;
    const video = player.element;
    if (!(displayTotal > 0) || !(video instanceof HTMLVideoElement)) return;
    let current = true;
    captureThumbnails(video, thumbnailTimes(displayTotal), runCache)
      .then((taken) => {
        if (current) setPictures(taken);
      })
      .catch((error: unknown) => console.warn("[WaveformTimeline] thumbnails failed:", error));
    // A newer run does not stop this one; only its result is dropped.
    return () => {
      current = false;
    };
  }, [enabled, videoUrl, displayTotal, player]);

  return pictures;
}

export function ThumbnailStrip({
  thumbnails,
  displayTotal,
}: {
  thumbnails: ReadonlyMap<number, string>;
  displayTotal: number;
}) {
  const { editor, player } = useServices();
  if (thumbnails.size === 0 || !(displayTotal > 0)) return null;
  return (
    <div className="timeline-thumbnails">
      {[...thumbnails].map(([time, picture]) => {
        const seconds = Math.round(time);
        return (
          <img
            key={time}
            src={picture}
            className="timeline-thumbnails__picture"
            style={{ left: `calc(${(time / displayTotal) * 100}% - 40px)` }}
            title={`${seconds}s`}
            alt={`Thumbnail at ${seconds}s`}
            onClick={() => {
              if (player.element) player.element.currentTime = time;
              editor.getState().setCurrentTime(time);
            }}
          />
        );
      })}
    </div>
  );
}
