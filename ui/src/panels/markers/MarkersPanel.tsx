// Timeline markers: named, coloured markers dropped at the playhead, renamed and deleted
// here, and copied as a chapter list in the timestamp form video sites read. The list
// shows each chapter's source time; the copied times are those of the exported video.

import { MapPin } from "lucide-react";
import { useState } from "react";
import { useStore } from "zustand";
import { ActionButton, useAction, usePanelActions } from "../../actions";
import { useEditor, useServices } from "../../shell/ShellContext";
import { ConfirmBox } from "../shared/ConfirmBox";
import { ADD_MARKER, COPY_CHAPTERS, createMarkerActions } from "./markerActions";
import { MarkerRow } from "./MarkerRow";
import { MARKER_PALETTE } from "./markerPalette";
import { formatChapterTime } from "./rules/chapterText";
import { createMarkersPanelStore, type MarkersPanelStore } from "./markersPanelState";
import "../shared/panel.css";
import "./markers.css";

export function MarkersPanel() {
  const [panel] = useState(createMarkersPanelStore);
  const [actions] = useState(() => createMarkerActions(panel));
  const ready = usePanelActions(actions);
  return ready ? <Markers panel={panel} /> : null;
}

function Markers({ panel }: { panel: MarkersPanelStore }) {
  const { editor } = useServices();
  const markers = useEditor((state) => state.timelineMarkers);
  const currentTime = useEditor((state) => state.currentTime);
  const { label, color, editingId, expanded, pendingDeleteId, copiedNote } = useStore(panel);
  const add = useAction(ADD_MARKER);
  const chapters = editor.getState().getChapters();
  const pendingDelete = markers.find((marker) => marker.id === pendingDeleteId);
  const view = panel.getState;

  const confirmLabel = (id: string, text: string) => {
    const trimmed = text.trim();
    if (trimmed !== "") editor.getState().updateTimelineMarker(id, { label: trimmed });
    view().set({ editingId: null });
  };

  return (
    <div className="panel markers-panel">
      <header>
        <h2 className="panel__title">
          <MapPin size={16} className="markers-panel__icon" aria-hidden="true" />
          Timeline Markers
        </h2>
        <p className="panel__subtitle">
          Drop markers at key points. Markers become YouTube-compatible chapters.
        </p>
      </header>

      <div className="markers-panel__new">
        <input
          type="text"
          className="panel-text-field"
          aria-label="New marker label"
          placeholder={`${currentTime.toFixed(2)}s`}
          value={label}
          onChange={(event) => view().set({ label: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter") add.run();
          }}
        />
        <div className="markers-panel__swatches" role="radiogroup" aria-label="Marker colour">
          {MARKER_PALETTE.map((swatch) => (
            <button
              key={swatch.color}
              type="button"
              role="radio"
              aria-checked={color === swatch.color}
              aria-label={swatch.name}
              title={swatch.name}
              className={`marker-swatch${color === swatch.color ? " marker-swatch--chosen" : ""}`}
              style={{ background: swatch.color }}
              onClick={() => view().set({ color: swatch.color })}
            />
          ))}
        </div>
      </div>
      <ActionButton actionId={ADD_MARKER} className="button button--primary" />

      {markers.length === 0 ? (
        <p className="panel__empty">
          No markers yet. Press I and O on the timeline to set mark in/out points, then add a marker here.
        </p>
      ) : (
        <ul className="panel-list" aria-label="Markers">
          {markers.map((marker) => (
            <MarkerRow
              key={marker.id}
              marker={marker}
              editing={editingId === marker.id}
              onEdit={() => view().set({ editingId: marker.id })}
              onConfirm={(text) => confirmLabel(marker.id, text)}
              onCancel={() => view().set({ editingId: null })}
              onDelete={() => view().set({ pendingDeleteId: marker.id })}
            />
          ))}
        </ul>
      )}

      {chapters.length > 0 && (
        <section className="markers-panel__chapters" aria-label="Chapters">
          <button
            type="button"
            className="markers-panel__toggle"
            aria-expanded={expanded}
            onClick={() => view().set({ expanded: !expanded })}
          >
            {expanded ? "▼" : "▶"} Chapters ({chapters.length})
          </button>
          {expanded && (
            <>
              <ol className="markers-panel__chapter-list">
                {chapters.map((chapter) => (
                  <li key={chapter.markerId}>
                    <span className="markers-panel__chapter-time">
                      {formatChapterTime(chapter.startTime)}
                    </span>
                    <span className="markers-panel__chapter-label">{chapter.label}</span>
                  </li>
                ))}
              </ol>
              <div className="markers-panel__copy">
                <ActionButton actionId={COPY_CHAPTERS} className="button" />
                <span className="markers-panel__copied" role="status">
                  {copiedNote}
                </span>
              </div>
            </>
          )}
        </section>
      )}
      {pendingDelete && (
        <ConfirmBox
          question="Delete this marker?"
          detail={`"${pendingDelete.label}" at ${pendingDelete.time.toFixed(2)}s`}
          onNo={() => view().set({ pendingDeleteId: null })}
          onYes={() => {
            view().set({ pendingDeleteId: null });
            editor.getState().removeTimelineMarker(pendingDelete.id);
          }}
        />
      )}
    </div>
  );
}
