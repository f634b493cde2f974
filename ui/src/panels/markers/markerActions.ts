// The markers panel's actions: add a marker at the playhead, copy the chapters.

import type { Action } from "../../actions";
import { chapterText } from "./rules/chapterText";
import type { MarkersPanelStore } from "./markersPanelState";

export const ADD_MARKER = "marker-add";
export const COPY_CHAPTERS = "chapters-copy";

/** Writes text to the system clipboard; a refusal is only logged, as there is nothing to tell. */
async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch (error) {
    console.warn("Could not copy the chapters to the clipboard:", error);
  }
}

export function createMarkerActions(panel: MarkersPanelStore): readonly Action[] {
  return [
    {
      id: ADD_MARKER,
      label: "Add Marker",
      buttonLabel: "Add",
      tooltip: "Add a marker at the current playhead position",
      perform: ({ editor }) => {
        const state = editor.getState();
        const { label, color } = panel.getState();
        // An empty field gives no label, so the store names the marker.
        state.addTimelineMarker(state.currentTime, label === "" ? undefined : label, color);
        panel.getState().set({ label: "" });
      },
    },
    {
      id: COPY_CHAPTERS,
      label: "Copy as YouTube timestamps",
      tooltip: "Copy chapter timestamps to clipboard in YouTube format",
      enabled: ({ editor }) => editor.timelineMarkers.length > 0,
      // The times are those of the exported video: the marker's source time carried
      // through the keep segments (and speed zones) onto the output.
      perform: ({ editor }) => {
        const state = editor.getState();
        return writeClipboard(chapterText(state.getChapters(), state.getKeepSegments(), state.speedRanges));
      },
    },
  ];
}
