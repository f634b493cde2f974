// The music and clips panels' own actions: choosing the music file, removing it, and
// appending a clip. Per-row controls (moving or removing one clip) act on the row directly.

import type { Action, ActionState } from "../../actions/action";
import { clipFilters, musicFilters } from "../../core/hostBridge";
import { chooseFile } from "./chooseFile";
import { newBackgroundMusic } from "./musicSettings";

const mediaOpen = ({ editor }: ActionState) => editor.videoPath !== null;

export const MUSIC_ACTIONS: readonly Action[] = [
  {
    id: "load-music",
    label: "Load Music File",
    tooltip: "Select an audio file to use as background music",
    enabled: mediaOpen,
    perform: async ({ bridge, editor, shell }) => {
      const path = await chooseFile(bridge, musicFilters, (text) => shell.getState().showMessage(text));
      if (path !== null) editor.getState().setBackgroundMusic(newBackgroundMusic(path));
    },
  },
  {
    id: "remove-music",
    label: "Remove music",
    tooltip: "Remove music",
    enabled: ({ editor }) => editor.backgroundMusic !== null,
    perform: ({ editor }) => editor.getState().setBackgroundMusic(null),
  },
  {
    id: "add-clip",
    label: "Add Clip",
    tooltip: "Select a video or audio file to append during export",
    enabled: mediaOpen,
    perform: async ({ bridge, editor, shell }) => {
      const path = await chooseFile(bridge, clipFilters, (text) => shell.getState().showMessage(text));
      if (path !== null) editor.getState().addAdditionalClip(path);
    },
  },
];
