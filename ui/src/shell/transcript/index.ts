export { TranscriptEditor } from "./TranscriptEditor";
export { createFindRequests, type FindRequests } from "./findRequests";
export {
  CONFIDENCE_THRESHOLD_KEY,
  confidenceThresholdFromText,
  readConfidenceThreshold,
  writeConfidenceThreshold,
} from "./rules/wordTooltip";
