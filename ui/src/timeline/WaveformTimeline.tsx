// The strip under the editor that shows the recording as a waveform over time, with the
// zones, mark points, markers and playhead over it. Four states: no media, loading, an
// error with "Retry", and ready. The drawing and the pointer work live in plain modules
// (timelineRenderer, timelineInteractions); this component wires them to the stores.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { AlertTriangle, Loader2 } from "lucide-react";
import { useStore } from "zustand";
import { usePanelActions } from "../actions";
import { useEditor, useServices } from "../shell/ShellContext";
import { droppedStretches, soundEnvelope } from "../core/editDecisions";
import { buildDisplayMap } from "./model/displayMap";
import { displayTotalOf } from "./model/viewport";
import { findZone, type SelectedZone } from "./model/zones";
import { DeleteZoneQuestion, type PendingDelete } from "./DeleteZoneQuestion";
import { TimelineCanvases } from "./TimelineCanvases";
import { TimelineHeader, type ModeFlags } from "./TimelineHeader";
import type { ZoneModeInputs } from "./timelineInteractions";
import { installTimelineKeys, timelineActions } from "./timelineActions";
import type { TimelineRenderer } from "./timelineRenderer";
import { createTimelineViewStore } from "./timelineViewStore";
import { ThumbnailStrip, useThumbnails } from "./ThumbnailStrip";
import { useWaveform } from "./useWaveform";
import { zoneLists } from "./zoneOperations";
import "./timeline.css";

export type WaveformTimelineProps = ModeFlags;

const NO_CUTS: never[] = [];

export function WaveformTimeline(props: WaveformTimelineProps) {
  const { editor, fetch, diagnostics, actions } = useServices();
  const videoUrl = useEditor((state) => state.videoUrl);
  const videoPath = useEditor((state) => state.videoPath);
  const backendUrl = useEditor((state) => state.backendUrl);
  const duration = useEditor((state) => state.duration);
  const keepSegments = useEditor((state) => state.getKeepSegments());
  const [view] = useState(createTimelineViewStore);
  const adjusted = useStore(view, (state) => state.adjusted);
  const renderer = useRef<TimelineRenderer | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);

  const { loaded, error, everDecoded, retry } = useWaveform({
    videoUrl,
    videoPath,
    backendUrl,
    fetch,
    log: diagnostics,
  });
  // Cuts made from words end in the recording's quiet moments: the editor reads its envelope.
  useEffect(() => {
    const state = editor.getState();
    if (!loaded || videoPath === null) {
      if (state.soundEnvelope !== null) state.setSoundEnvelope(null);
      return;
    }
    const { samples, sampleRate } = loaded.waveform;
    state.setSoundEnvelope({ mediaPath: videoPath, envelope: soundEnvelope(samples, sampleRate) });
  }, [editor, loaded, videoPath]);
  const decodedDuration = loaded?.waveform.duration ?? 0;
  const sourceTotal = duration > 0 ? duration : decodedDuration;
  // The adjusted view squeezes what the export drops (the cuts and the pauses that go with
  // deleted words), read from the same keep segments the export and the player follow.
  const map = useMemo(
    () => buildDisplayMap(sourceTotal, adjusted ? droppedStretches(keepSegments, sourceTotal) : NO_CUTS),
    [sourceTotal, adjusted, keepSegments],
  );
  const displayTotal = displayTotalOf(map, decodedDuration);
  const thumbnails = useThumbnails(videoUrl, displayTotal);

  const { cutMode, muteMode, gainMode, speedMode, gainModeDb, speedModeValue } = props;
  const modes = useMemo<ZoneModeInputs>(
    () => ({
      modes: { cut: cutMode, mute: muteMode, gain: gainMode, speed: speedMode },
      gainDb: gainModeDb,
      speed: speedModeValue,
    }),
    [cutMode, muteMode, gainMode, speedMode, gainModeDb, speedModeValue],
  );

  const onRenderer = useCallback((started: TimelineRenderer | null) => {
    renderer.current = started;
  }, []);

  const confirmDelete = useCallback(
    (zone: SelectedZone) =>
      new Promise<boolean>((resolve) =>
        setPendingDelete({
          zone,
          answer: (yes) => {
            setPendingDelete(null);
            resolve(yes);
          },
        }),
      ),
    [],
  );

  usePanelActions(() =>
    timelineActions({
      view,
      escape: () => {
        if (renderer.current) renderer.current.interactions.escape();
        else view.getState().select(null);
      },
      confirmDelete,
    }),
  );
  useEffect(() => installTimelineKeys(actions), [actions]);

  // A selected zone that left the document (undo, the zone editor) is no longer selected.
  useEffect(
    () =>
      editor.subscribe((state) => {
        const selected = view.getState().selected;
        if (selected && !findZone(zoneLists(state), selected)) view.getState().select(null);
      }),
    [editor, view],
  );

  if (!videoUrl) {
    return (
      <div className="timeline timeline--empty">
        <span className="timeline__message">Load a video to see the waveform</span>
      </div>
    );
  }

  let body;
  if (error) {
    body = (
      <div className="timeline__error" role="alert">
        <AlertTriangle size={16} className="timeline__error-icon" aria-hidden="true" />
        <pre className="timeline__error-text" title="Highlight this text to copy">
          {error}
        </pre>
        <button type="button" className="button" onClick={retry}>
          Retry
        </button>
      </div>
    );
  } else if (!everDecoded) {
    body = (
      <div className="timeline__loading">
        <Loader2 size={16} className="timeline__spinner" aria-hidden="true" />
        Loading waveform...
      </div>
    );
  } else {
    body = (
      <>
        <ThumbnailStrip thumbnails={thumbnails} displayTotal={displayTotal} />
        <TimelineCanvases view={view} loaded={loaded} map={map} modes={modes} onRenderer={onRenderer} />
      </>
    );
  }

  return (
    <div className="timeline">
      <TimelineHeader view={view} modes={props} />
      {body}
      {pendingDelete && <DeleteZoneQuestion pending={pendingDelete} />}
    </div>
  );
}
