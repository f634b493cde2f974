// The store's operations on the document as a whole: another recording opened, a new
// project, a project file built and loaded, and the file the document is saved to. Each
// of the first three starts another document in the undo history.

import { pickDocument } from "../document/fields";
import { buildProjectDocument, parseProjectDocument, type ProjectDocument } from "../document/projectFile";
import { initialFields, mediaUrlFor } from "./editorState";
import type { OperationContext } from "./operationContext";
import { newClipId } from "./outputOperations";

export interface LoadProjectOptions {
  /**
   * The project file the document comes from, set in the same state change as the
   * document so one undo step takes back both. Absent: the current path stays.
   */
  projectFilePath?: string | null;
}

export interface DocumentOperations {
  /** The file the document was saved to: no undo step; holds for this document's whole history. */
  setProjectFilePath(path: string | null): void;
  loadVideo(path: string): void;
  reset(): void;
  saveProject(): ProjectDocument;
  /** Returns how many of the file's zones were dropped as invalid; throws for a file that makes no document. */
  loadProject(document: unknown, options?: LoadProjectOptions): number;
}

/** A change that puts another document in the store, recorded as one undo step. */
const NEW_DOCUMENT = { history: "record", newDocument: true } as const;

export function documentOperations({ get, set, ids, now, change }: OperationContext): DocumentOperations {
  /** What lasts across documents: the service's address and secret, and a preference. */
  const launchFields = () => {
    const { backendUrl, serviceSecret, zonePreviewPaddingSeconds } = get();
    return { ...initialFields(zonePreviewPaddingSeconds), backendUrl, serviceSecret };
  };

  return {
    // The file a document is saved to is no edit of it: the history keeps each document's
    // path itself (see documentHistory.ts).
    setProjectFilePath: (path) => change({ history: "ignore" }, () => set({ projectFilePath: path })),

    loadVideo: (path) => {
      if (typeof path !== "string" || path === "") return;
      const fields = launchFields();
      change(NEW_DOCUMENT, () =>
        set({
          ...fields,
          videoPath: path,
          videoUrl: mediaUrlFor(fields.backendUrl, path, fields.serviceSecret),
        }),
      );
    },

    // A new project also returns to the loopback service's address; the secret stays.
    reset: () =>
      change(NEW_DOCUMENT, () =>
        set({ ...initialFields(get().zonePreviewPaddingSeconds), serviceSecret: get().serviceSecret }),
      ),

    saveProject: () => buildProjectDocument(pickDocument(get()), now()),

    loadProject: (raw, options) => {
      const { document, droppedZones } = parseProjectDocument(raw, {
        ...ids,
        newClipId: () => newClipId(now),
      });
      const fields = launchFields();
      const projectFilePath =
        options?.projectFilePath !== undefined ? options.projectFilePath : get().projectFilePath;
      change(NEW_DOCUMENT, () =>
        set({
          ...fields,
          ...document,
          projectFilePath,
          videoUrl: mediaUrlFor(fields.backendUrl, document.videoPath as string, fields.serviceSecret),
        }),
      );
      return droppedZones;
    },
  };
}
