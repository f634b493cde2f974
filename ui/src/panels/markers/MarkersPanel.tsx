// Timeline markers: named, coloured markers dropped at the playhead, renamed and deleted
// here, and copied as a chapter list in the timestamp form video sites read. The list
// shows source times; the copied times are those of the exported video.

import { MapPin } from "lucide-react";
import { useState } from "react";
import { useEditor, useServices } from "../../shell/ShellContext";
import { useConfirmation } from "../shared/useConfirmation";
import { chapterText } from "./chapterText";
import { MarkerRow } from "./MarkerRow";
import { DEFAULT_MARKER_SWATCH, MARKER_PALETTE } from "./markerPalette";
import "../shared/panel.css";
import "./markers.css";

/** Writes text to the system clipboard; failures are ignored, as there is nothing to tell. */
async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch (error) {
    console.warn("Could not copy the chapters to the clipboard:", error);
  }
}

export function MarkersPanel() {
  const { editor } = useServices();
  const markers = useEditor((state) => state.timelineMarkers);
  const currentTime = useEditor((state) => state.currentTime);
  const [label, setLabel] = useState("");
  const [color, setColor] = useState(DEFAULT_MARKER_SWATCH);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(false);
  const confirmation = useConfirmation();
  const chapters = editor.getState().getChapters();

  const add = () => {
    const state = editor.getState();
    state.addTimelineMarker(state.currentTime, label === "" ? undefined : label, color);
    setLabel("");
  };

  const confirmLabel = (id: string, text: string) => {
    const trimmed = text.trim();
    if (trimmed !== "") editor.getState().updateTimelineMarker(id, { label: trimmed });
    setEditingId(null);
  };

  const copyChapters = () => {
    const state = editor.getState();
    void writeClipboard(chapterText(state.getChapters(), state.getKeepSegments(), state.speedRanges));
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
          onChange={(event) => setLabel(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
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
              onClick={() => setColor(swatch.color)}
            />
          ))}
        </div>
      </div>
      <button
        type="button"
        className="button button--primary"
        title="Add a marker at the current playhead position"
        onClick={add}
      >
        Add
      </button>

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
              onEdit={() => setEditingId(marker.id)}
              onConfirm={(text) => confirmLabel(marker.id, text)}
              onCancel={() => setEditingId(null)}
              onDelete={() =>
                confirmation.ask(
                  "Delete this marker?",
                  `"${marker.label}" at ${marker.time.toFixed(2)}s`,
                  () => editor.getState().removeTimelineMarker(marker.id),
                )
              }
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
            onClick={() => setExpanded(!expanded)}
          >
            {expanded ? "▼" : "▶"} Chapters ({chapters.length})
          </button>
          {expanded && (
            <>
              <ol className="markers-panel__chapter-list">
                {chapters.map((chapter) => (
                  <li key={chapter.markerId}>{chapter.label}</li>
                ))}
              </ol>
              <button
                type="button"
                className="button"
                title="Copy chapter timestamps to clipboard in YouTube format"
                onClick={copyChapters}
              >
                Copy as YouTube timestamps
              </button>
            </>
          )}
        </section>
      )}
      {confirmation.box}
    </div>
  );
}
