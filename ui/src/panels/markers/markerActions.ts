// The markers panel's actions: add a marker at the playhead, copy the chapters.

import type { Action } from "../../actions";
import { chapterText } from "./rules/chapterText";
import type { MarkersPanelStore } from "./markersPanelState";

export const ADD_MARKER = "marker-add";
export const COPY_CHAPTERS = "chapters-copy";

/** How long "Copied 3 chapters" stays after a copy. */
export const COPIED_NOTE_MS = 2500;

/** Writes text to the system clipboard; a refusal is only logged, as there is nothing to tell. */
async function writeClipboard(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (error) {
    console.warn("Could not copy the chapters to the clipboard:", error);
    return false;
  }
}

export const copiedNoteText = (count: number) => `Copied ${count} chapter${count === 1 ? "" : "s"}`;

export function createMarkerActions(panel: MarkersPanelStore): readonly Action[] {
  let noteTimer: ReturnType<typeof setTimeout> | undefined;
  const showCopied = (count: number) => {
    clearTimeout(noteTimer);
    panel.getState().set({ copiedNote: copiedNoteText(count) });
    noteTimer = setTimeout(() => panel.getState().set({ copiedNote: null }), COPIED_NOTE_MS);
  };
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
      perform: async ({ editor }) => {
        const state = editor.getState();
        const chapters = state.getChapters();
        if (await writeClipboard(chapterText(chapters, state.getKeepSegments(), state.speedRanges)))
          showCopied(chapters.length);
      },
    },
  ];
}
