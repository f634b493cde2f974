// The AI panel's actions on the transcript as a whole, registered while the panel is
// shown. Acting on one filler word or one suggested clip takes that item, so those
// buttons call the flows directly.

import type { Action, ActionState } from "../actions";
import {
  applyAllFillerWords,
  dismissFillerResult,
  runClipSearch,
  runFillerDetection,
  type AiFlowDeps,
} from "./aiFlows";

export const DETECT_FILLERS = "ai-detect-fillers";
export const APPLY_ALL_FILLERS = "ai-apply-all-fillers";
export const DISMISS_FILLERS = "ai-dismiss-fillers";
export const FIND_CLIPS = "ai-find-clips";

/** A language-model request can start: there are words and no request is running. */
const canAsk = ({ editor, ai }: ActionState) => editor.words.length > 0 && !ai.isProcessing;

/** The panel's actions, made with the stores and the fetch the panel is shown with. */
export function createAiActions(deps: AiFlowDeps): readonly Action[] {
  const { ai } = deps;
  return [
    {
      id: DETECT_FILLERS,
      label: "Detect Filler Words",
      tooltip: "Scan the entire transcript for filler words (um, uh, like, you know) and mark for removal",
      enabled: canAsk,
      perform: () => runFillerDetection(deps),
    },
    {
      id: APPLY_ALL_FILLERS,
      label: "Apply All",
      tooltip: "Create cut ranges for all detected filler words at once",
      enabled: () => (ai.getState().fillerResult?.fillerWords.length ?? 0) > 0,
      perform: () => applyAllFillerWords(deps),
    },
    {
      id: DISMISS_FILLERS,
      label: "Dismiss",
      tooltip: "Clear detected filler word results without applying",
      enabled: () => ai.getState().fillerResult !== null,
      perform: () => dismissFillerResult(deps),
    },
    {
      id: FIND_CLIPS,
      label: "Find Best Clips",
      tooltip: "Analyze transcript to find the most engaging 20-60 second segments for social media",
      enabled: canAsk,
      perform: () => runClipSearch(deps),
    },
  ];
}
