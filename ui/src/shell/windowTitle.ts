// The window's title: what is open (the project, else the recording) and a mark while it
// has unsaved changes, as "• Interview — Quillora". The host shows the page's title on the
// window.

import { documentChanged } from "../core/document/fields";
import { fileNameOf } from "../core/projectPaths";
import type { EditorStore } from "../core/editorStore";
import type { ProjectSession } from "../core/projectSession";

export const PROGRAM_NAME = "Quillora";

/** How long the title waits for edits to settle before comparing the document with the saved file. */
export const TITLE_COMPARE_MS = 300;

export function windowTitle(open: {
  projectName: string | null;
  videoPath: string | null;
  unsaved: boolean;
}): string {
  const name = open.projectName ?? (open.videoPath ? fileNameOf(open.videoPath) : null);
  if (!name) return PROGRAM_NAME;
  return `${open.unsaved ? "• " : ""}${name} — ${PROGRAM_NAME}`;
}

/** Keeps `target.title` up to date until the returned function is called. */
export function followWindowTitle(
  editor: EditorStore,
  session: ProjectSession,
  target: { title: string },
): () => void {
  let unsaved = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;

  const show = () => {
    const { videoPath } = editor.getState();
    target.title = windowTitle({ projectName: session.state.getState().projectName, videoPath, unsaved });
  };
  const update = () => {
    const known = session.knownUnsavedChanges();
    if (known !== null) {
      unsaved = known;
      show();
      return;
    }
    // Comparing texts takes the worker: once the edits pause, not at every change.
    show();
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      session
        .hasUnsavedChanges()
        .then((answer) => {
          if (stopped) return;
          unsaved = answer;
          show();
        })
        .catch(() => undefined);
    }, TITLE_COMPARE_MS);
  };

  const stops = [
    editor.subscribe((state, previous) => {
      if (state.videoPath !== previous.videoPath || documentChanged(state, previous)) update();
    }),
    session.state.subscribe(update),
  ];
  update();
  return () => {
    stopped = true;
    if (timer !== null) clearTimeout(timer);
    for (const stop of stops) stop();
  };
}
