// Where a word's "Restore" button goes: above the word, or below it where the list's
// visible area has no room above (the first line in view would put it under the tool row),
// centred on the word and moved sideways to stay inside the area.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Size {
  width: number;
  height: number;
}

/** Keeps the button clear of the area's edges. */
export const EDGE_MARGIN_PX = 4;

/**
 * The button's offset from the word's top-left corner, all boxes in the same (viewport)
 * coordinates. Above when it fits there, else below when it fits or has more room there.
 * An area narrower than the button gets it at its left edge.
 */
export function restoreButtonOffset(word: Box, area: Box, button: Size): { left: number; top: number } {
  const roomAbove = word.top - area.top;
  const roomBelow = area.bottom - word.bottom;
  const below = roomAbove < button.height && roomBelow >= Math.min(button.height, roomAbove);
  const top = below ? word.bottom - word.top : -button.height;

  const centred = (word.left + word.right - button.width) / 2;
  const lowest = area.left + EDGE_MARGIN_PX;
  const highest = area.right - EDGE_MARGIN_PX - button.width;
  const left = Math.max(lowest, Math.min(highest, centred));
  return { left: left - word.left, top };
}
