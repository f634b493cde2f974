// The open recording's frame size, read from the window's media element (which has read the
// file's metadata to play it), so the export panel asks nothing of the service for it.

import { useEffect, useState } from "react";
import type { PlayerHandle } from "../shell/player/playerHandle";
import type { FrameSize } from "./rules/exportOptions";

function frameSizeOf(element: HTMLVideoElement | null): FrameSize | null {
  if (!element || element.videoWidth <= 0 || element.videoHeight <= 0) return null;
  return { width: element.videoWidth, height: element.videoHeight };
}

/** The picture's size while it is known (null before the metadata, and for sound only). */
export function useSourceFrameSize(player: PlayerHandle, videoUrl: string | null): FrameSize | null {
  const [size, setSize] = useState<FrameSize | null>(() => frameSizeOf(player.element));
  useEffect(() => {
    const element = player.element;
    const update = () =>
      setSize((old) => {
        const next = frameSizeOf(element);
        return old?.width === next?.width && old?.height === next?.height ? old : next;
      });
    update();
    if (!element) return;
    // "resize" comes when the first frame's size is known and whenever it changes.
    element.addEventListener("loadedmetadata", update);
    element.addEventListener("resize", update);
    return () => {
      element.removeEventListener("loadedmetadata", update);
      element.removeEventListener("resize", update);
    };
  }, [player, videoUrl]);
  return size;
}
