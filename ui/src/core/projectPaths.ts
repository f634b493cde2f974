// Path rules of project files: the extension, the proposed name, the project name and file names.

export const PROJECT_EXTENSION = ".qprj";

/** The last component of a path: the file name, with either kind of separator. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1];
}

/** The path a project is written to: ".qprj" is appended unless the path already ends with it. */
export function withProjectExtension(path: string): string {
  return path.endsWith(PROJECT_EXTENSION) ? path : `${path}${PROJECT_EXTENSION}`;
}

/** The project's name: its file name without a final ".qprj", in any letter case. */
export function projectNameFromPath(path: string): string {
  const name = fileNameOf(path);
  return name.toLowerCase().endsWith(PROJECT_EXTENSION) ? name.slice(0, -PROJECT_EXTENSION.length) : name;
}

/**
 * The path with the file name's extension (its last dot and what follows) replaced by
 * `replacement`. Only a dot in the file name counts, so "/home/my.videos/talk" is not cut
 * at the folder's dot; a name without a dot is returned unchanged.
 */
export function replaceExtension(path: string, replacement: string): string {
  const dot = extensionDot(path);
  return dot < 0 ? path : `${path.slice(0, dot)}${replacement}`;
}

/** The file name's extension with its dot, as written ("" when the name has no dot). */
export function extensionOf(path: string): string {
  const dot = extensionDot(path);
  return dot < 0 ? "" : path.slice(dot);
}

function extensionDot(path: string): number {
  const nameStart = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1;
  const dot = path.lastIndexOf(".");
  return dot < nameStart ? -1 : dot;
}

/** The project file proposed for a media file: its extension replaced by ".qprj". */
export function proposedProjectPath(mediaPath: string): string {
  return replaceExtension(mediaPath, PROJECT_EXTENSION);
}
