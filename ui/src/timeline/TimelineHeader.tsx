// The line above the waveform: the title, the active creation mode and the mark points
// on the left; the adjusted-view switch, the zone-kind toggles and the hint on the right.

import { useStore } from "zustand";
import type { ZoneKind } from "../core/documentTypes";
import { useEditor } from "../shell/ShellContext";
import { ZONE_KINDS } from "./model/zones";
import type { TimelineViewStore } from "./timelineViewStore";

export interface ModeFlags {
  cutMode: boolean;
  muteMode: boolean;
  gainMode: boolean;
  gainModeDb: number;
  speedMode: boolean;
  speedModeValue: number;
}

const TOGGLES: Record<ZoneKind, { label: string; tooltip: string }> = {
  cut: { label: "Cut", tooltip: "Toggle cut zones on the timeline — red overlays show removed segments" },
  mute: {
    label: "Mute",
    tooltip: "Toggle mute zones on the timeline — blue overlays show silenced segments",
  },
  gain: {
    label: "Gain",
    tooltip: "Toggle gain zones on the timeline — amber overlays show volume adjustments",
  },
  speed: {
    label: "Speed",
    tooltip: "Toggle speed zones on the timeline — emerald overlays show speed changes",
  },
};

function ModeLabels(props: ModeFlags) {
  return (
    <>
      {props.cutMode && <span className="timeline-header__mode timeline-header__mode--cut">Cut mode</span>}
      {props.muteMode && <span className="timeline-header__mode timeline-header__mode--mute">Mute mode</span>}
      {props.gainMode && (
        <span className="timeline-header__mode timeline-header__mode--gain">
          Gain mode ({props.gainModeDb.toFixed(1)} dB)
        </span>
      )}
      {props.speedMode && (
        <span className="timeline-header__mode timeline-header__mode--speed">
          Speed mode ({props.speedModeValue.toFixed(2)}x)
        </span>
      )}
      {(props.cutMode || props.muteMode || props.gainMode || props.speedMode) && (
        <span className="timeline-header__mode-hint">drag across words or here to add · Esc to leave</span>
      )}
    </>
  );
}

function MarkLabels() {
  const markIn = useEditor((state) => state.markInTime);
  const markOut = useEditor((state) => state.markOutTime);
  return (
    <>
      {markIn !== null && <span className="timeline-header__mark">I {markIn.toFixed(2)}s</span>}
      {markOut !== null && <span className="timeline-header__mark">O {markOut.toFixed(2)}s</span>}
    </>
  );
}

export function TimelineHeader({ view, modes }: { view: TimelineViewStore; modes: ModeFlags }) {
  const adjusted = useStore(view, (state) => state.adjusted);
  const visible = useStore(view, (state) => state.visible);
  return (
    <div className="timeline-header">
      <div className="timeline-header__left">
        <span className="timeline-header__title">Timeline</span>
        <ModeLabels {...modes} />
        <MarkLabels />
      </div>
      <div className="timeline-header__right">
        <label
          className="timeline-header__adjusted"
          title="Compress cut regions to preview the output timeline without gaps"
        >
          <input
            type="checkbox"
            checked={adjusted}
            onChange={(event) => view.getState().setAdjusted(event.target.checked)}
          />
          Show adjusted timeline
        </label>
        <span className="timeline-header__caption">Show zones</span>
        {ZONE_KINDS.map((kind) => (
          // Checkboxes in the zone's colour: they show or hide a layer, unlike the
          // toolbar's mode buttons, which change what a drag does.
          <label
            key={kind}
            className={`timeline-toggle timeline-toggle--${kind}`}
            title={TOGGLES[kind].tooltip}
          >
            <input
              type="checkbox"
              checked={visible[kind]}
              onChange={() => view.getState().toggleVisible(kind)}
            />
            {TOGGLES[kind].label}
          </label>
        ))}
        <span className="timeline-header__hint">Scroll · Ctrl+Scroll to zoom</span>
      </div>
    </div>
  );
}
