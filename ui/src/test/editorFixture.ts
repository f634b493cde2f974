import { createEditorStore, type EditorStore } from "../core/editorStore";
import type { Word } from "../core/documentTypes";
import { createMemorySettings, type SettingsStore } from "../core/store/settingsStore";
import { ABC } from "./words";

export interface FixtureOptions {
  words?: Word[];
  duration?: number;
  settings?: SettingsStore;
  clock?: { time: Date };
}

/** A store with /media/talk.mp4 open, words A, B, C transcribed and a known duration. */
export function storeWithMedia(options: FixtureOptions = {}): EditorStore {
  const clock = options.clock ?? { time: new Date("2024-05-01T10:00:00.000Z") };
  const store = createEditorStore({
    settings: options.settings ?? createMemorySettings(),
    now: () => clock.time,
  });
  const words = options.words ?? ABC;
  store.getState().loadVideo("/media/talk.mp4");
  store.getState().setTranscription({
    words,
    segments: [{ id: 0, start: words[0]?.start ?? 0, end: words.at(-1)?.end ?? 0, text: "", words }],
    language: "en",
  });
  store.getState().setDuration(options.duration ?? 10);
  return store;
}
