export { WaveformTimeline, type WaveformTimelineProps } from "./WaveformTimeline";
