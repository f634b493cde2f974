// The transcript pane: a header naming the project and the media with the document's
// counts, then the processing view, the transcript, or "No transcript yet".

import { useEditor, useSession } from "./ShellContext";
import { ProcessingView } from "./ProcessingView";
import { TranscriptEditor } from "./transcript";
import { fileNameOf } from "../core/projectPaths";
import { modelBadgeText } from "./transcriptionProgress";

export function countsText(counts: {
  words: number;
  cuts: number;
  mutes: number;
  gains: number;
  speeds: number;
}) {
  return `${counts.words} words · ${counts.cuts} cuts · ${counts.mutes} mutes · ${counts.gains} gains · ${counts.speeds} speeds`;
}

function TranscriptHeader({ videoPath }: { videoPath: string }) {
  const projectName = useSession((state) => state.projectName);
  const words = useEditor((state) => state.words.length);
  const cuts = useEditor((state) => state.cutRanges.length);
  const mutes = useEditor((state) => state.muteRanges.length);
  const gains = useEditor((state) => state.gainRanges.length);
  const speeds = useEditor((state) => state.speedRanges.length);
  const model = useEditor((state) => state.transcriptionModel);
  return (
    <div className="transcript-header">
      {projectName && <span className="transcript-header__project">{projectName}</span>}
      <span className="transcript-header__file" title={videoPath}>
        {fileNameOf(videoPath)}
      </span>
      {model && <span className="transcript-header__model">{modelBadgeText(model)}</span>}
      <span className="transcript-header__counts">{countsText({ words, cuts, mutes, gains, speeds })}</span>
    </div>
  );
}

export function TranscriptPane() {
  const videoPath = useEditor((state) => state.videoPath);
  const isTranscribing = useEditor((state) => state.isTranscribing);
  const hasWords = useEditor((state) => state.words.length > 0);

  let body;
  if (isTranscribing) body = <ProcessingView />;
  else if (hasWords) body = <TranscriptEditor />;
  else body = <p className="transcript-empty">No transcript yet</p>;

  return (
    <section className="transcript-pane" aria-label="Transcript">
      {videoPath && <TranscriptHeader videoPath={videoPath} />}
      <div className="transcript-pane__body">{body}</div>
    </section>
  );
}
