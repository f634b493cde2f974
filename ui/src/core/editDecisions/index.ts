export { getChapters } from "./chapters";
export { coveredWordFlags, isWordCovered } from "./coveredWords";
export { droppedStretches, getKeepSegments, keptTimeFrom, mergeRanges, subtractRanges } from "./keepSegments";
export { computeTrimCuts } from "./silenceTrim";
export { indicesNamingWords, markedRange, selectionSpan } from "./selectionSpan";
export { getWordAtTime } from "./wordAtTime";
export { isMutedAt, speedAt } from "./zonesAtTime";
export { wordZoneMembership, type WordZoneMembership, type ZoneLists } from "./zoneMembership";
export * from "./zoneRules";
