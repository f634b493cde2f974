// The transcript's paragraphs as plain text, until the transcript editor takes this place.

import { useEditor } from "./ShellContext";

export function ReadOnlyTranscript() {
  const segments = useEditor((state) => state.segments);
  return (
    <div className="transcript-text">
      {segments.map((segment, index) => (
        <div key={index} className="transcript-text__segment">
          {segment.speaker && <div className="transcript-text__speaker">{segment.speaker}</div>}
          <p>{segment.text}</p>
        </div>
      ))}
    </div>
  );
}
