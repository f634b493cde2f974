// Times the editor core on a 50,000-word, 2,000-zone document. Every figure is the
// median of several runs, also shown as a ratio to a baseline measured in the same run
// (one plain pass copying the word array), so figures from different machines compare.
// The goal: each operation plus the recomputation a view needs after it within one
// frame (16 ms).

import type { Word } from "../src/core/documentTypes";
import { getKeepSegments, wordZoneMembership } from "../src/core/editDecisions";
import { createEditorStore, type EditorStore } from "../src/core/editorStore";
import { createMemorySettings } from "../src/core/store/settingsStore";
import { fillDocument, syntheticPauses } from "./syntheticDocument";

const WORD_COUNT = 50_000;
const ZONE_COUNT = 2_000;
const PAUSE_COUNT = 1_000;
const RUNS = 21;
const WARM_UP_RUNS = 5;
const FRAME_MS = 16;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** Median time of `measured`, with `prepare` run untimed before each run. */
function time(measured: () => unknown, prepare: () => void = () => {}): number {
  const samples: number[] = [];
  for (let run = 0; run < WARM_UP_RUNS + RUNS; run++) {
    prepare();
    const started = performance.now();
    measured();
    const elapsed = performance.now() - started;
    if (run >= WARM_UP_RUNS) samples.push(elapsed);
  }
  return median(samples);
}

/** What the transcript and timeline redraw from after an edit. */
function viewRecompute(store: EditorStore): void {
  const s = store.getState();
  wordZoneMembership(s.words, {
    cut: s.cutRanges,
    mute: s.muteRanges,
    gain: s.gainRanges,
    speed: s.speedRanges,
  });
  getKeepSegments(s.words, s.cutRanges, s.duration);
}

function copyWords(words: readonly Word[]): Word[] {
  const copy = new Array<Word>(words.length);
  for (let i = 0; i < words.length; i++) copy[i] = words[i];
  return copy;
}

const store = createEditorStore({ settings: createMemorySettings() });
fillDocument(store, WORD_COUNT, ZONE_COUNT);
const state = () => store.getState();
const zoneCount = () =>
  state().cutRanges.length +
  state().muteRanges.length +
  state().gainRanges.length +
  state().speedRanges.length;
const documentSize = `${state().words.length} words, ${zoneCount()} zones`;
const pauses = syntheticPauses(state().words, PAUSE_COUNT);
const trimSettings = { minSilenceMs: 50, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 };
let nextWord = 3;
const someWords = () => (nextWord = (nextWord + 997) % (WORD_COUNT - 30));

const baseline = time(() => copyWords(state().words));
const projectText = JSON.stringify(state().saveProject(), null, 2);
const { groupId } = state().applySilenceTrimGroup({ sourceRanges: pauses, settings: trimSettings });

interface Row {
  name: string;
  operation: number;
  withView?: number;
}

const rows: Row[] = [
  {
    name: "addCutRange",
    operation: time(() => {
      const w = state().words[someWords()];
      state().addCutRange(w.start, w.end);
    }),
    withView: time(() => {
      const w = state().words[someWords()];
      state().addCutRange(w.start, w.end);
      viewRecompute(store);
    }),
  },
  {
    name: "deleteSelectedWords (20 words)",
    operation: time(
      () => state().deleteSelectedWords(),
      () => state().setSelectedWordIndices(Array.from({ length: 20 }, (_, i) => nextWord + i).reverse()),
    ),
    withView: time(
      () => {
        state().deleteSelectedWords();
        viewRecompute(store);
      },
      () => state().setSelectedWordIndices(Array.from({ length: 20 }, (_, i) => someWords() + i)),
    ),
  },
  {
    name: `applySilenceTrimGroup (${PAUSE_COUNT} pauses, re-applied)`,
    operation: time(() =>
      state().applySilenceTrimGroup({ groupId, sourceRanges: pauses, settings: trimSettings }),
    ),
    withView: time(() => {
      state().applySilenceTrimGroup({ groupId, sourceRanges: pauses, settings: trimSettings });
      viewRecompute(store);
    }),
  },
  { name: "getKeepSegments", operation: time(() => state().getKeepSegments()) },
  {
    name: "wordZoneMembership (all words, 4 kinds)",
    operation: time(() => {
      const s = state();
      wordZoneMembership(s.words, {
        cut: s.cutRanges,
        mute: s.muteRanges,
        gain: s.gainRanges,
        speed: s.speedRanges,
      });
    }),
  },
  { name: "saveProject (document object only)", operation: time(() => state().saveProject()) },
  { name: "saveProject + JSON text", operation: time(() => JSON.stringify(state().saveProject(), null, 2)) },
  { name: "JSON.parse of the project text", operation: time(() => JSON.parse(projectText)) },
  {
    name: "loadProject (parsed document)",
    operation: (() => {
      const parsed = JSON.parse(projectText);
      return time(() => state().loadProject(parsed));
    })(),
  },
  {
    name: "undo",
    operation: time(
      () => state().undo(),
      () => state().addMuteRange(state().words[someWords()].start, state().words[nextWord].end),
    ),
    withView: time(
      () => {
        state().undo();
        viewRecompute(store);
      },
      () => state().addMuteRange(state().words[someWords()].start, state().words[nextWord].end),
    ),
  },
];

console.log(`Editor core benchmark: ${documentSize}, median of ${RUNS} runs`);
console.log(`baseline (copy the word array once): ${baseline.toFixed(3)} ms\n`);
const pad = (text: string, width: number) => text.padEnd(width);
console.log(
  `${pad("operation", 52)}${pad("ms", 10)}${pad("x baseline", 12)}${pad("+ view ms", 12)}${pad("x baseline", 12)}frame`,
);
for (const row of rows) {
  const total = row.withView ?? row.operation;
  console.log(
    pad(row.name, 52) +
      pad(row.operation.toFixed(3), 10) +
      pad((row.operation / baseline).toFixed(1), 12) +
      pad(row.withView === undefined ? "-" : row.withView.toFixed(3), 12) +
      pad(row.withView === undefined ? "-" : (row.withView / baseline).toFixed(1), 12) +
      (total < FRAME_MS ? "within 16 ms" : "OVER 16 ms"),
  );
}
