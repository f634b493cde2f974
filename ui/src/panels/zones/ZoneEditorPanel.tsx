// The zone editor: every cut, mute, gain and speed zone of the document, by kind, with a
// filter, previews around a zone, deletion, the gain and speed of each zone, the global
// gain and the preview margin. The zones live in the store; the panel keeps only its
// filter, its selection and a running preview.

import { Gauge, Scissors, SlidersHorizontal, VolumeX } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import type { ZoneKind } from "../../core/documentTypes";
import { MAX_GLOBAL_GAIN_DB, MIN_GLOBAL_GAIN_DB } from "../../core/editDecisions";
import { NumberField } from "../../shell/NumberField";
import { useEditor, useServices } from "../../shell/ShellContext";
import { ConfirmBox } from "../shared/ConfirmBox";
import { usePanelActions } from "../../actions";
import { usePressGesture } from "../shared/usePressGesture";
import { useZoneKeys } from "./useZoneKeys";
import { createZoneEditorActions, removeZone } from "./zoneEditorActions";
import { createZoneEditorStore, type ZoneEditorStore } from "./zoneEditorState";
import { startZonePreview } from "./zonePreview";
import { GAIN_FIELD_TITLE, ZoneRow } from "./ZoneRow";
import {
  formatZoneSpan,
  globalGainFromField,
  liveSelection,
  MAX_PREVIEW_MARGIN,
  MIN_PREVIEW_MARGIN,
  previewMarginFromField,
  previewWindow,
  visibleSections,
  zoneCount,
  zoneGainFromField,
  zonesOfKind,
  zoneSpeedFromField,
  type AnyZone,
  type ZoneFilter,
  type ZoneLists,
} from "./rules/zoneRules";
import "../shared/panel.css";
import "./zoneEditor.css";

const FILTERS: Array<{ filter: ZoneFilter; label: string; title: string }> = [
  { filter: "all", label: "All", title: "Show all zones" },
  { filter: "cut", label: "Cut", title: "Show only Cut zones" },
  { filter: "mute", label: "Mute", title: "Show only Mute zones" },
  { filter: "gain", label: "Gain", title: "Show only Gain zones" },
  { filter: "speed", label: "Speed", title: "Show only Speed zones" },
];

const SECTIONS: Record<ZoneKind, { heading: string; icon: ReactNode; noun: string }> = {
  cut: { heading: "Cut Zones", icon: <Scissors size={14} />, noun: "Cut zone" },
  mute: { heading: "Mute Zones", icon: <VolumeX size={14} />, noun: "Mute zone" },
  gain: { heading: "Sound Gain", icon: <SlidersHorizontal size={14} />, noun: "Gain zone" },
  speed: { heading: "Speed Adjust", icon: <Gauge size={14} />, noun: "Speed zone" },
};

function GlobalGain() {
  const globalGainDb = useEditor((state) => state.globalGainDb);
  const setGlobalGainDb = useEditor((state) => state.setGlobalGainDb);
  const beginDrag = usePressGesture("Global gain");
  return (
    <div className="zone-global-gain">
      <span className="zone-global-gain__label">Global Gain</span>
      <input
        type="range"
        aria-label="Global gain"
        title={GAIN_FIELD_TITLE}
        min={MIN_GLOBAL_GAIN_DB}
        max={MAX_GLOBAL_GAIN_DB}
        step={0.5}
        value={globalGainDb}
        onPointerDown={beginDrag}
        onChange={(event) => setGlobalGainDb(Number(event.target.value))}
      />
      <NumberField
        label="Global gain in decibels"
        title={GAIN_FIELD_TITLE}
        value={globalGainDb}
        min={MIN_GLOBAL_GAIN_DB}
        max={MAX_GLOBAL_GAIN_DB}
        step={0.5}
        unit="dB"
        onCommit={(text) => setGlobalGainDb(globalGainFromField(text))}
      />
    </div>
  );
}

export function ZoneEditorPanel() {
  const [panel] = useState(createZoneEditorStore);
  const [actions] = useState(() => createZoneEditorActions(panel));
  const ready = usePanelActions(actions);
  return ready ? <ZoneEditor panel={panel} /> : null;
}

function ZoneEditor({ panel }: { panel: ZoneEditorStore }) {
  const { editor, player, reportError } = useServices();
  const cutRanges = useEditor((state) => state.cutRanges);
  const muteRanges = useEditor((state) => state.muteRanges);
  const gainRanges = useEditor((state) => state.gainRanges);
  const speedRanges = useEditor((state) => state.speedRanges);
  const margin = useEditor((state) => state.zonePreviewPaddingSeconds);
  const { filter, selected: chosen, pendingDelete } = useStore(panel);
  const stopPreview = useRef<(() => void) | null>(null);
  const view = panel.getState;

  const lists: ZoneLists = { cutRanges, muteRanges, gainRanges, speedRanges };
  const selected = liveSelection(lists, chosen);
  const confirming = liveSelection(lists, pendingDelete);
  const confirmingZone =
    confirming && zonesOfKind(lists, confirming.kind).find((z) => z.id === confirming.id);
  const total = zoneCount(lists);

  useZoneKeys(panel);
  // Closing the panel ends the preview's frame loop; the media keeps playing.
  useEffect(() => () => stopPreview.current?.(), []);

  const preview = (zone: AnyZone) => {
    const element = player.element;
    if (!element) return;
    stopPreview.current?.();
    const state = editor.getState();
    stopPreview.current = startZonePreview({
      element,
      window: previewWindow(zone, state.zonePreviewPaddingSeconds, state.duration, element.duration),
      setCurrentTime: (seconds) => editor.getState().setCurrentTime(seconds),
      requestFrame: (callback) => window.requestAnimationFrame(callback),
      cancelFrame: (handle) => window.cancelAnimationFrame(handle),
      reportError,
    });
  };

  const setValue = (kind: ZoneKind, zone: AnyZone, text: string) => {
    const state = editor.getState();
    if (kind === "gain") state.updateGainRange(zone.id, zoneGainFromField(text));
    if (kind === "speed") state.updateSpeedRange(zone.id, zoneSpeedFromField(text));
  };

  return (
    <div className="panel zone-editor">
      <header className="panel__header zone-editor__header">
        <div>
          <h2 className="panel__title">Zone Editor</h2>
          <p className="panel__subtitle">Manage all timeline zones ({total} total)</p>
        </div>
        <div className="zone-editor__margin">
          <span className="zone-editor__margin-label">
            Preview
            <br />
            before/after
          </span>
          <NumberField
            label="Preview margin in seconds"
            title="Preview time before and after each zone"
            value={margin}
            min={MIN_PREVIEW_MARGIN}
            max={MAX_PREVIEW_MARGIN}
            step={0.25}
            unit="sec"
            onCommit={(text) => editor.getState().setZonePreviewPaddingSeconds(previewMarginFromField(text))}
          />
        </div>
      </header>

      <div className="zone-editor__filters" role="group" aria-label="Zone filter">
        {FILTERS.map((item) => (
          <button
            key={item.filter}
            type="button"
            className={`panel-chip${filter === item.filter ? " panel-chip--active" : ""}`}
            title={item.title}
            aria-pressed={filter === item.filter}
            onClick={() => view().set({ filter: item.filter })}
          >
            {item.label}
          </button>
        ))}
      </div>

      {total === 0 ? (
        <p className="panel__empty">No zones yet. Create zones from the toolbar or by highlighting words.</p>
      ) : (
        visibleSections(lists, filter).map((kind) => {
          const zones = zonesOfKind(lists, kind);
          return (
            <section
              key={kind}
              className={`zone-section zone-section--${kind}`}
              aria-label={SECTIONS[kind].heading}
            >
              <h3 className="zone-section__heading">
                {SECTIONS[kind].icon}
                {SECTIONS[kind].heading} ({zones.length})
              </h3>
              {kind === "gain" && <GlobalGain />}
              <ul className="panel-list">
                {zones.map((zone) => (
                  <ZoneRow
                    key={zone.id}
                    kind={kind}
                    zone={zone}
                    selected={selected?.kind === kind && selected.id === zone.id}
                    previewMargin={margin}
                    onSelect={() => view().set({ selected: { kind, id: zone.id } })}
                    onPreview={() => preview(zone)}
                    onDelete={() => view().set({ pendingDelete: { kind, id: zone.id } })}
                    onValueField={(text) => setValue(kind, zone, text)}
                  />
                ))}
              </ul>
            </section>
          );
        })
      )}
      {confirming && confirmingZone && (
        <ConfirmBox
          question="Delete this zone?"
          detail={`${SECTIONS[confirming.kind].noun} ${formatZoneSpan(confirmingZone)}`}
          onNo={() => view().set({ pendingDelete: null })}
          onYes={() => {
            removeZone(editor.getState(), confirming);
            const { selected: current } = view();
            const wasSelected = current?.kind === confirming.kind && current.id === confirming.id;
            view().set({ pendingDelete: null, ...(wasSelected && { selected: null }) });
          }}
        />
      )}
    </div>
  );
}
