// The store's zone operations: cut, mute, gain and speed zones over time ranges, and the
// silence-trim groups whose cuts are made from detected pauses.

import type { PauseRange, SilenceTrimGroup, SilenceTrimSettings } from "../documentTypes";
import { clampSpeed, computeTrimCuts, isWithinZoneBounds } from "../editDecisions";
import type { ItemIdPrefix } from "../document/idCounters";
import type { EditorFields } from "./editorState";
import { isFiniteNumber, updateById, withoutId, type OperationContext } from "./operationContext";

export interface ApplySilenceTrimRequest {
  groupId?: string | null;
  sourceRanges: PauseRange[];
  settings: SilenceTrimSettings;
}

export interface ApplySilenceTrimResult {
  groupId: string;
  appliedCount: number;
}

export interface ZoneOperations {
  addCutRange(start: number, end: number, trimGroupId?: string): void;
  addMuteRange(start: number, end: number): void;
  addGainRange(start: number, end: number, gainDb: number): void;
  addSpeedRange(start: number, end: number, speed: number): void;
  updateCutRange(id: string, start: number, end: number): void;
  updateMuteRange(id: string, start: number, end: number): void;
  updateGainRangeBounds(id: string, start: number, end: number): void;
  updateSpeedRangeBounds(id: string, start: number, end: number): void;
  updateGainRange(id: string, gainDb: number): void;
  updateSpeedRange(id: string, speed: number): void;
  removeCutRange(id: string): void;
  removeMuteRange(id: string): void;
  removeGainRange(id: string): void;
  removeSpeedRange(id: string): void;

  applySilenceTrimGroup(request: ApplySilenceTrimRequest): ApplySilenceTrimResult;
  removeSilenceTrimGroup(groupId: string): void;
}

type ZoneListKey = "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges";

export function zoneOperations({ get, set, ids, now }: OperationContext): ZoneOperations {
  const addZone = <K extends ZoneListKey>(
    key: K,
    prefix: ItemIdPrefix,
    start: number,
    end: number,
    fields: Omit<EditorFields[K][number], "id" | "start" | "end">,
  ) => {
    const state = get();
    if (!isWithinZoneBounds(start, end, state.duration)) return;
    const zone = { id: ids.nextItemId(prefix), start, end, ...fields };
    set({ [key]: [...state[key], zone] });
  };

  const changeList = <K extends ZoneListKey>(key: K, next: (list: EditorFields[K]) => EditorFields[K]) => {
    const list = get()[key];
    const changed = next(list);
    if (changed !== list) set({ [key]: changed });
  };

  const updateBounds = (key: ZoneListKey) => (id: string, start: number, end: number) =>
    changeList(key, (list) => updateById(list, id, (zone) => ({ ...zone, start, end })) as never);

  const removeZone = (key: ZoneListKey) => (id: string) =>
    changeList(key, (list) => withoutId(list, id) as never);

  return {
    addCutRange: (start, end, trimGroupId) =>
      addZone("cutRanges", "cut_", start, end, trimGroupId === undefined ? {} : { trimGroupId }),
    addMuteRange: (start, end) => addZone("muteRanges", "mute_", start, end, {}),
    addGainRange: (start, end, gainDb) => {
      // A gain that is not a finite number would reach the project file as null.
      if (isFiniteNumber(gainDb)) addZone("gainRanges", "gain_", start, end, { gainDb });
    },
    addSpeedRange: (start, end, speed) => {
      if (typeof speed === "number" && !Number.isNaN(speed)) {
        addZone("speedRanges", "speed_", start, end, { speed: clampSpeed(speed) });
      }
    },
    updateCutRange: updateBounds("cutRanges"),
    updateMuteRange: updateBounds("muteRanges"),
    updateGainRangeBounds: updateBounds("gainRanges"),
    updateSpeedRangeBounds: updateBounds("speedRanges"),
    updateGainRange: (id, gainDb) => {
      if (!isFiniteNumber(gainDb)) return;
      changeList("gainRanges", (list) => updateById(list, id, (zone) => ({ ...zone, gainDb })));
    },
    updateSpeedRange: (id, speed) => {
      if (typeof speed !== "number" || Number.isNaN(speed)) return;
      changeList("speedRanges", (list) =>
        updateById(list, id, (zone) => ({ ...zone, speed: clampSpeed(speed) })),
      );
    },
    removeCutRange: removeZone("cutRanges"),
    removeMuteRange: removeZone("muteRanges"),
    removeGainRange: removeZone("gainRanges"),
    removeSpeedRange: removeZone("speedRanges"),

    applySilenceTrimGroup: ({ groupId, sourceRanges, settings }) => {
      const state = get();
      const time = now().toISOString();
      const found = groupId ? state.silenceTrimGroups.find((group) => group.id === groupId) : undefined;
      const id = found ? found.id : ids.nextTrimGroupId();
      const pauses = Array.isArray(sourceRanges) ? sourceRanges : [];
      const group: SilenceTrimGroup = {
        id,
        sourceRanges: pauses,
        settings,
        createdAt: found ? found.createdAt : time,
        updatedAt: time,
      };
      const newCuts = computeTrimCuts(pauses, settings, state.duration).map(({ start, end }) => ({
        id: ids.nextItemId("cut_"),
        start,
        end,
        trimGroupId: id,
      }));
      set({
        cutRanges: [...state.cutRanges.filter((cut) => cut.trimGroupId !== id), ...newCuts],
        silenceTrimGroups: found
          ? state.silenceTrimGroups.map((existing) => (existing === found ? group : existing))
          : [...state.silenceTrimGroups, group],
      });
      return { groupId: id, appliedCount: newCuts.length };
    },

    removeSilenceTrimGroup: (groupId) => {
      const state = get();
      const cutRanges = state.cutRanges.filter((cut) => cut.trimGroupId !== groupId);
      const silenceTrimGroups = withoutId(state.silenceTrimGroups, groupId);
      if (cutRanges.length === state.cutRanges.length && silenceTrimGroups === state.silenceTrimGroups)
        return;
      set({ cutRanges, silenceTrimGroups });
    },
  };
}
