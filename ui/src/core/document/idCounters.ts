// Ids of zones, markers and silence-trim groups: a kind prefix and a number. One counter
// numbers zones and markers whatever their kind, a second one numbers trim groups. Both
// belong to one store and never go back, and a document brought in from a file moves
// them past every number it already uses, so a new id never repeats one in the document.

import type { EditorDocument } from "./fields";

export type ItemIdPrefix = "cut_" | "mute_" | "gain_" | "speed_" | "marker_";
export const TRIM_GROUP_PREFIX = "trimgrp_";

const ITEM_ID = /^(?:cut|mute|gain|speed|marker)_(\d+)$/;
const TRIM_GROUP_ID = /^trimgrp_(\d+)$/;
const MAX_RESERVED_NUMBER = 2 ** 48;

export interface IdCounters {
  nextItemId(prefix: ItemIdPrefix): string;
  nextTrimGroupId(): string;
  /** Moves both counters past the numbers the document's ids use. */
  reserveIdsOf(document: Pick<EditorDocument, ItemListKey | "silenceTrimGroups">): void;
}

type ItemListKey = "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges" | "timelineMarkers";
const ITEM_LISTS: readonly ItemListKey[] = [
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "timelineMarkers",
];

function highestNumber(ids: Iterable<unknown>, pattern: RegExp): number {
  let highest = 0;
  for (const id of ids) {
    const match = typeof id === "string" ? pattern.exec(id) : null;
    const value = match ? Number(match[1]) : 0;
    // A number this large is never reached by counting, so it cannot collide.
    if (value <= MAX_RESERVED_NUMBER) highest = Math.max(highest, value);
  }
  return highest;
}

export function createIdCounters(): IdCounters {
  let nextItem = 1;
  let nextGroup = 1;
  return {
    nextItemId: (prefix) => `${prefix}${nextItem++}`,
    nextTrimGroupId: () => `${TRIM_GROUP_PREFIX}${nextGroup++}`,
    reserveIdsOf(document) {
      const itemIds = ITEM_LISTS.flatMap((key) => document[key].map((item) => item.id));
      nextItem = Math.max(nextItem, highestNumber(itemIds, ITEM_ID) + 1);
      const groupIds = document.silenceTrimGroups.map((group) => group.id);
      nextGroup = Math.max(nextGroup, highestNumber(groupIds, TRIM_GROUP_ID) + 1);
    },
  };
}
