// The music and clips panels' own actions, registered while each panel is shown:
// choosing the music file, removing it, and appending a clip. Per-row controls (moving
// or removing one clip) act on the row directly.

import type { Action, ActionContext, ActionState } from "../../actions";
import type { EditorState } from "../../core/editorStore";
import { clipFilters, musicFilters, type DialogFilter, type HostBridge } from "../../core/hostBridge";
import { chooseFile } from "./chooseFile";
import { newBackgroundMusic } from "./musicSettings";

const mediaOpen = ({ editor }: ActionState) => editor.videoPath !== null;

/** A perform that asks for a file with the filters and hands the chosen path on. */
const withChosenFile =
  (bridge: HostBridge, filters: readonly DialogFilter[], use: (editor: EditorState, path: string) => void) =>
  async ({ editor, shell }: ActionContext) => {
    const path = await chooseFile(bridge, filters, (text) => shell.getState().showMessage(text));
    if (path !== null) use(editor.getState(), path);
  };

/** The music panel's: choose the music file, remove it. */
export function createMusicActions(bridge: HostBridge): readonly Action[] {
  return [
    {
      id: "load-music",
      label: "Load Music File",
      tooltip: "Select an audio file to use as background music",
      enabled: mediaOpen,
      perform: withChosenFile(bridge, musicFilters, (editor, path) =>
        editor.setBackgroundMusic(newBackgroundMusic(path)),
      ),
    },
    {
      id: "remove-music",
      label: "Remove music",
      tooltip: "Remove music",
      enabled: ({ editor }) => editor.backgroundMusic !== null,
      perform: ({ editor }) => editor.getState().setBackgroundMusic(null),
    },
  ];
}

/** The clips panel's: append a clip. */
export function createClipActions(bridge: HostBridge): readonly Action[] {
  return [
    {
      id: "add-clip",
      label: "Add Clip",
      tooltip: "Select a video or audio file to append during export",
      enabled: mediaOpen,
      perform: withChosenFile(bridge, clipFilters, (editor, path) => editor.addAdditionalClip(path)),
    },
  ];
}
