export { TranscriptEditor } from "./TranscriptEditor";
export { createFindRequests, type FindRequests } from "./findRequests";
export { CONFIDENCE_THRESHOLD_KEY, readConfidenceThreshold } from "./rules/wordTooltip";
