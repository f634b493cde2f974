// Where a dragged clip lands: dropped on the upper half of a row it goes before that row,
// on the lower half after it.

export type DropSide = "before" | "after";

export function dropSide(pointerY: number, rowTop: number, rowHeight: number): DropSide {
  return pointerY < rowTop + rowHeight / 2 ? "before" : "after";
}

/** The dragged clip's new position in the list once it is taken out and put back in. */
export function positionAfterDrop(from: number, over: number, side: DropSide): number {
  const slot = side === "before" ? over : over + 1;
  return slot > from ? slot - 1 : slot;
}
