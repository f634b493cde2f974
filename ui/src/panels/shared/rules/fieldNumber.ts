// Reading the panels' number fields: what the user typed, or the field's fallback when the
// text is blank or not a number (and, for fields where 0 means "no value", when it is 0).

export interface FieldNumberRule {
  /** Used for blank text and text that does not read as a number. */
  fallback: number;
  /** 0 counts as no value as well. */
  zeroIsBlank?: boolean;
}

export function fieldNumber(text: string, { fallback, zeroIsBlank = false }: FieldNumberRule): number {
  const value = text.trim() === "" ? Number.NaN : Number(text);
  if (!Number.isFinite(value) || (zeroIsBlank && value === 0)) return fallback;
  return value;
}
