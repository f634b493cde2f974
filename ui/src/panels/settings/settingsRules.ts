// Pure rules of the settings panel: reading its number fields and writing model sizes.

/** A field's number: 0 when the text is blank or not a number. */
export function numberFromField(text: string): number {
  if (text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

const UNITS: ReadonlyArray<[string, number]> = [
  ["GB", 1024 ** 3],
  ["MB", 1024 ** 2],
  ["KB", 1024],
];

/** "1023 B", "1.5 KB", "140.2 MB", "2.9 GB": binary units, one decimal above bytes. */
export function formatModelSize(bytes: number): string {
  for (const [unit, size] of UNITS) {
    if (bytes >= size) return `${(bytes / size).toFixed(1)} ${unit}`;
  }
  return `${bytes} B`;
}

export function modelKindText(kind: string): string {
  return kind === "whisper" ? "Whisper" : "LLM";
}
