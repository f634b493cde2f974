// Where a save dialog starts: in the folder last chosen for that kind of file, so exports
// keep going where the user put the previous one instead of back beside the recording.
// The folders live in the web view's persistent settings store, one key per kind.

import type { HostBridge } from "./hostBridge";
import type { DialogFilter } from "./hostShell";
import { fileNameOf } from "./projectPaths";
import { readItem, writeItem, type SettingsStore } from "./store/settingsStore";

export type SaveKind = "project" | "video" | "transcript" | "timeline";

export const saveFolderKey = (kind: SaveKind) => `quillora:lastSaveFolder:${kind}`;

/** The folder part of a path ("" for a bare file name). */
export function folderOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"), 0));
}

/** The folder last chosen for the kind, if any. */
export function lastSaveFolder(settings: SettingsStore | undefined, kind: SaveKind): string | null {
  return (settings && readItem(settings, saveFolderKey(kind))) || null;
}

/**
 * The path the dialog proposes: the proposed file name in the folder last used for the
 * kind, or the proposal as it is when none was used yet.
 */
export function startingPath(settings: SettingsStore | undefined, kind: SaveKind, proposed: string): string {
  const folder = lastSaveFolder(settings, kind);
  return folder ? `${folder}/${fileNameOf(proposed)}` : proposed;
}

/** Remembers the folder of the path the user chose (nothing for a cancelled dialog). */
export function rememberSaveFolder(
  settings: SettingsStore | undefined,
  kind: SaveKind,
  chosen: string | null,
): void {
  if (!settings || !chosen) return;
  const folder = folderOf(chosen);
  if (folder !== "") writeItem(settings, saveFolderKey(kind), folder);
}

/**
 * The host's save dialog for a file of the kind, started in the kind's last folder; the
 * folder of the answer is remembered for the next time.
 */
export async function askSavePath(
  bridge: Pick<HostBridge, "saveFile">,
  settings: SettingsStore | undefined,
  kind: SaveKind,
  options: { defaultPath: string; filters: readonly DialogFilter[] },
): Promise<string | null> {
  const chosen = await bridge.saveFile({
    ...options,
    defaultPath: startingPath(settings, kind, options.defaultPath),
  });
  rememberSaveFolder(settings, kind, chosen);
  return chosen;
}
