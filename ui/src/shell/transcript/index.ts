export { TranscriptEditor, type TranscriptEditorProps } from "./TranscriptEditor";
export { requestTranscriptFind } from "./findRequests";
export { findMediaElement } from "./mediaElement";
export {
  CONFIDENCE_THRESHOLD_KEY,
  confidenceThresholdFromText,
  readConfidenceThreshold,
  writeConfidenceThreshold,
} from "./wordTooltip";
