// Where a single exported clip goes: beside the media, named after its title. An existing
// file is never replaced: the next free name "…_clip-2.mp4", "…_clip-3.mp4" is taken.

export const CLIP_NAME_LENGTH = 40;
export const CLIP_SUFFIX = "_clip";
export const CLIP_EXTENSION = ".mp4";
/** More clips than this of one title in one folder is no longer a naming question. */
export const MAX_CLIP_NUMBER = 999;

/** The title with every character but ASCII letters, digits, "_" and "-" made "_", cut to 40. */
export function clipBaseName(title: string): string {
  return title.replace(/[^A-Za-z0-9_-]/g, "_").slice(0, CLIP_NAME_LENGTH);
}

/** "/folder/<name>_clip.mp4" for number 1, "/folder/<name>_clip-<n>.mp4" after it. */
export function clipOutputPath(videoPath: string, title: string, number = 1): string {
  const separator = videoPath.includes("\\") ? "\\" : "/";
  const folder = videoPath.slice(0, Math.max(0, videoPath.lastIndexOf(separator)));
  const numbered = number > 1 ? `-${number}` : "";
  return `${folder}${separator}${clipBaseName(title)}${CLIP_SUFFIX}${numbered}${CLIP_EXTENSION}`;
}

/** The first of the clip's names for which `exists` answers false. */
export async function freeClipPath(
  videoPath: string,
  title: string,
  exists: (path: string) => Promise<boolean>,
): Promise<string> {
  for (let number = 1; number <= MAX_CLIP_NUMBER; number++) {
    const path = clipOutputPath(videoPath, title, number);
    if (!(await exists(path))) return path;
  }
  throw new Error(`Every name up to ${clipOutputPath(videoPath, title, MAX_CLIP_NUMBER)} is taken`);
}
