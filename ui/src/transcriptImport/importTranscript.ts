// File › "Import Transcript…": a subtitle file or a plain text becomes the open media's
// transcript. Subtitles bring their own times; a plain text is timed by running the
// speech engine on the recording and aligning the text to what it recognised. The words
// replace the transcript like a finished transcription does (zones and markers stay), as
// one undo step. Every failure is told as "Failed to import transcript: …" and leaves the
// document as it was.

import type { TranscriptionResult } from "../core/documentTypes";
import type { EditorStore } from "../core/editorStore";
import { errorMessage, reportFailure } from "../core/failureReport";
import type { DialogFilter, HostBridge } from "../core/hostBridge";
import type { TranscriptionController } from "../shell/transcription";
import { transcriptFromCues } from "./rules/cueTranscript";
import { TranscriptFileError } from "./rules/subtitleCues";
import { alignTextToRecognition, paragraphsOf } from "./rules/textAlignment";
import { readTranscriptFile } from "./rules/transcriptFile";

export const IMPORT_TRANSCRIPT_FAILED = "Failed to import transcript";

export const transcriptFilters: readonly DialogFilter[] = [
  { name: "Transcripts and Subtitles", extensions: ["srt", "vtt", "txt"] },
  { name: "SubRip Subtitles", extensions: ["srt"] },
  { name: "WebVTT Subtitles", extensions: ["vtt"] },
  { name: "Plain Text", extensions: ["txt"] },
  { name: "All Files", extensions: ["*"] },
];

export interface TranscriptImportDeps {
  editor: EditorStore;
  bridge: HostBridge;
  transcription: TranscriptionController;
  showMessage(text: string): void;
  /** The speech model that times a plain text. */
  chosenModel(): string;
}

/** Times a plain text by the speech engine's recognition; null when the run was dropped. */
async function alignedText(
  deps: TranscriptImportDeps,
  mediaPath: string,
  text: string,
): Promise<TranscriptionResult | null> {
  // Refused before the engine spends minutes on the recording.
  if (paragraphsOf(text).length === 0) throw new TranscriptFileError("the file holds no words");
  let recognised: TranscriptionResult | null;
  try {
    recognised = await deps.transcription.recognise(mediaPath, deps.chosenModel());
  } catch (error) {
    throw new Error(
      `the speech engine could not transcribe the recording to align the text to: ${errorMessage(error)}`,
      {
        cause: error,
      },
    );
  }
  if (recognised === null) return null;
  return alignTextToRecognition(
    text,
    recognised.words ?? [],
    recognised.language ?? deps.editor.getState().language,
  );
}

/** Asks for the file, reads it and replaces the transcript of the open media. */
export async function importTranscript(deps: TranscriptImportDeps): Promise<void> {
  const { editor, bridge, transcription, showMessage } = deps;
  const mediaPath = editor.getState().videoPath;
  if (!mediaPath) return;
  try {
    const path = await bridge.openFile({ filters: transcriptFilters });
    if (path === null || path === "") return;
    const text = await bridge.readFile(path);
    if (editor.getState().videoPath !== mediaPath) return;
    const file = readTranscriptFile(path, text);
    let result: TranscriptionResult | null;
    if (file.kind === "cues") {
      result = transcriptFromCues(file.cues, editor.getState().language);
      // A transcription still running would otherwise replace the imported words.
      transcription.abandonRunning();
    } else {
      result = await alignedText(deps, mediaPath, file.text);
    }
    if (result === null || editor.getState().videoPath !== mediaPath) return;
    const imported = result;
    editor
      .getState()
      .change({ history: "record", label: "Import Transcript" }, () =>
        editor.getState().setTranscription(imported),
      );
  } catch (error) {
    reportFailure(showMessage, IMPORT_TRANSCRIPT_FAILED, error);
  }
}
