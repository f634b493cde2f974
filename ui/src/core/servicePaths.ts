// The processing service serves only files the user opened and writes only to paths a save
// dialog gave: anything holding its secret could otherwise read or write any path. The window
// tells it each such path (`POST /paths/grant`) right after the dialog answers, and before a
// loaded project's media is played, so the request that uses a path always comes after it.

import type { HostBridge } from "./hostBridge";

export type PathUse = Parameters<NonNullable<HostBridge["grantServicePaths"]>>[0];

export interface PathGrants {
  /** Grants the paths; a service that cannot be reached is not an error here (its use tells). */
  grant(use: PathUse, paths: readonly string[]): Promise<void>;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Grants through `fetchImpl` (which adds the secret) at the service's current address. */
export function createPathGrants(fetchImpl: typeof fetch, backendUrl: () => string): PathGrants {
  return {
    async grant(use, paths) {
      await Promise.all(
        paths.map(async (path) => {
          try {
            const response = await fetchImpl(`${backendUrl()}/paths/grant`, {
              method: "POST",
              headers: { "Content-Type": "application/json" },
              body: JSON.stringify({ path, use }),
            });
            if (!response.ok) console.warn(`The service refused to grant ${path}: ${response.status}`);
          } catch (error) {
            console.warn(`Could not grant ${path} to the service:`, error);
          }
        }),
      );
    },
  };
}

/** The media files a document plays or exports: the recording, its audio, appended clips, music. */
export function mediaPathsOf(document: unknown): string[] {
  if (!isRecord(document)) return [];
  const clips = Array.isArray(document.additionalClips) ? document.additionalClips : [];
  const music = isRecord(document.backgroundMusic) ? document.backgroundMusic.path : undefined;
  return [
    document.videoPath,
    document.exportedAudioPath,
    ...clips.map((clip) => (isRecord(clip) ? clip.path : undefined)),
    music,
  ].filter((path): path is string => typeof path === "string" && path !== "");
}

/**
 * The bridge whose file dialogs grant their answers to the service before handing them on,
 * and whose `grantServicePaths` grants a loaded document's media.
 */
export function grantingDialogs(bridge: HostBridge, grants: PathGrants): HostBridge {
  const granted =
    (use: PathUse) =>
    async (path: string | null): Promise<string | null> => {
      if (path) await grants.grant(use, [path]);
      return path;
    };
  return {
    ...bridge,
    grantServicePaths: (use, paths) => grants.grant(use, paths),
    openFile: (options) => bridge.openFile(options).then(granted("open")),
    openProject: () => bridge.openProject().then(granted("open")),
    saveFile: (options) => bridge.saveFile(options).then(granted("save")),
    saveProject: (folder) => bridge.saveProject(folder).then(granted("save")),
  };
}

/** Grants a read document's media before the document is loaded and its media played. */
export async function grantDocumentMedia(bridge: HostBridge, document: unknown): Promise<void> {
  await bridge.grantServicePaths?.("open", mediaPathsOf(document));
}
