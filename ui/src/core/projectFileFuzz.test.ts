// Load Project with mutated project files: a file either becomes a whole, usable document or is
// refused with "Invalid project file: …" and leaves the store exactly as it was. Each run uses
// a new seed, printed when a case fails, so a failure can be repeated.

import { describe, expect, it } from "vitest";
import { storeWithMedia } from "../test/editorFixture";
import { makeWords, seededRandom } from "../test/words";
import { buildAutosaveSnapshot } from "./document/autosaveSnapshot";
import { documentTextOf } from "./document/documentText";
import { wordZoneMembership } from "./editDecisions";
import type { EditorStore } from "./editorStore";

const FILES = 3000;

/** A project with something in every member. */
function richProjectFile(): Record<string, unknown> {
  const store = storeWithMedia({
    words: makeWords(["Hello", 0.5, 1], ["big", 1.2, 1.6], ["world", 2, 2.4], ["again", 3, 3.5]),
    duration: 10,
  });
  const s = store.getState();
  s.addCutRange(1, 2);
  s.addMuteRange(2, 3);
  s.addGainRange(3, 4, 6);
  s.addSpeedRange(4, 5, 1.5);
  s.addTimelineMarker(2, "Intro");
  s.setGlobalGainDb(-3);
  store.setState({
    silenceTrimGroups: [
      {
        id: "trimgrp_1",
        settings: { minSilenceMs: 500, silenceDb: -35, preBufferMs: 50, postBufferMs: 50 },
        sourceRanges: [{ start: 6, end: 7, duration: 1 }],
        createdAt: "2024-05-01T10:00:00.000Z",
        updatedAt: "2024-05-01T10:00:00.000Z",
      } as never,
    ],
    zoomConfig: { enabled: true, zoomFactor: 1.5, panX: 0.1, panY: -0.2 },
    additionalClips: [{ id: "clip_1", path: "/media/outro.mp4", label: "Outro" } as never],
    backgroundMusic: { path: "/media/music.mp3", volumeDb: -20, ducking: true } as never,
  });
  return JSON.parse(JSON.stringify(store.getState().saveProject()));
}

const ODD_VALUES: unknown[] = [
  null,
  true,
  false,
  0,
  -1,
  0.5,
  1e308,
  -1e308,
  Infinity,
  -Infinity,
  "",
  "x",
  "12",
  "__proto__",
  [],
  [null],
  [1, 2],
  {},
  { start: 1 },
  { id: 5, start: "1", end: null },
  { __proto__: { polluted: 1 } },
];

function mutate(file: unknown, random: () => number): unknown {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)];
  // Walks down to a random container and changes one of its entries.
  const root = { file };
  let parent: Record<string, unknown> | unknown[] = root;
  let key: string | number = "file";
  for (;;) {
    const value: unknown = (parent as Record<string | number, unknown>)[key];
    if (value === null || typeof value !== "object" || random() < 0.3) break;
    const keys: Array<string | number> = Array.isArray(value) ? value.map((_, i) => i) : Object.keys(value);
    if (keys.length === 0) break;
    parent = value as Record<string, unknown>;
    key = pick(keys);
  }
  const target = parent as Record<string | number, unknown>;
  const roll = random();
  if (roll < 0.15 && !Array.isArray(target)) delete target[key];
  else if (roll < 0.25) target[key] = [target[key], target[key]];
  else if (roll < 0.3 && Array.isArray(target)) target.push(structuredClone(target[key as number]));
  else target[key] = structuredClone(pick(ODD_VALUES));
  return root.file;
}

function snapshotOf(store: EditorStore) {
  return { ...store.getState() };
}

/** What a loaded document must be for the views and the save to work on it. */
function expectUsableDocument(store: EditorStore) {
  const state = store.getState();
  expect(typeof state.videoPath).toBe("string");
  for (const word of state.words) expect(Number.isFinite(word.start) && Number.isFinite(word.end)).toBe(true);
  const zones = [...state.cutRanges, ...state.muteRanges, ...state.gainRanges, ...state.speedRanges];
  for (const zone of zones) expect(zone.end - zone.start).toBeGreaterThan(0);
  const ids = [...zones, ...state.timelineMarkers].map((item) => item.id);
  expect(ids.every((id) => typeof id === "string")).toBe(true);
  expect(new Set(ids).size).toBe(ids.length);
  // What the silence panel and the zoom controls read without checking.
  for (const group of state.silenceTrimGroups) {
    expect(Object.values(group.settings).every(Number.isFinite)).toBe(true);
    expect(
      group.sourceRanges.every((pause) => Number.isFinite(pause.start) && Number.isFinite(pause.end)),
    ).toBe(true);
  }
  const { enabled, zoomFactor, panX, panY } = state.zoomConfig;
  expect(typeof enabled === "boolean" && [zoomFactor, panX, panY].every(Number.isFinite)).toBe(true);
  // The views' and the save's own computations run on it.
  state.getKeepSegments();
  state.getChapters();
  wordZoneMembership(state.words, {
    cut: state.cutRanges,
    mute: state.muteRanges,
    gain: state.gainRanges,
    speed: state.speedRanges,
  });
  documentTextOf(state);
  buildAutosaveSnapshot(state, new Date(0));
  // Saved and loaded again, it is the same document.
  const saved = JSON.parse(JSON.stringify(state.saveProject()));
  const again = storeWithMedia();
  again.getState().loadProject(saved);
  expect(documentTextOf(again.getState())).toBe(documentTextOf(state));
}

describe("Load Project with mutated files", () => {
  it(`makes a usable document or refuses the file and changes nothing, for ${FILES} files`, () => {
    const seed = Math.floor(Math.random() * 2 ** 31);
    const random = seededRandom(seed);
    const original = richProjectFile();
    let loaded = 0;
    for (let n = 0; n < FILES; n++) {
      let file: unknown = structuredClone(original);
      for (let changes = 1 + Math.floor(random() * 4); changes > 0; changes--) file = mutate(file, random);
      const store = storeWithMedia();
      const before = snapshotOf(store);
      const where = `seed ${seed}, file ${n}: ${JSON.stringify(file)?.slice(0, 400)}`;
      let outcome: unknown;
      try {
        outcome = store.getState().loadProject(file);
      } catch (error) {
        expect(error, where).toBeInstanceOf(Error);
        expect((error as Error).message, where).toMatch(/^Invalid project file: /);
        const after = snapshotOf(store);
        for (const key of Object.keys(before) as Array<keyof typeof before>) {
          expect(after[key], `${where}: ${key}`).toBe(before[key]);
        }
        continue;
      }
      loaded++;
      expect(Number.isInteger(outcome) && (outcome as number) >= 0, where).toBe(true);
      try {
        expectUsableDocument(store);
      } catch (error) {
        throw new Error(`${where}\n${(error as Error).stack}`, { cause: error });
      }
    }
    // Most mutations leave a loadable file: the checks above really ran.
    expect(loaded).toBeGreaterThan(FILES / 6);
  }, 60_000);
});
