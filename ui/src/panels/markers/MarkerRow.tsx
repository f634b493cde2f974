// One marker in the list: its colour, time and label with edit and delete buttons, or,
// while its label is edited, a text field with confirm and cancel.

import { Check, Pencil, Trash2, X } from "lucide-react";
import { useState } from "react";
import type { TimelineMarker } from "../../core/documentTypes";
import { IconButton } from "../shared/IconButton";

export interface MarkerRowProps {
  marker: TimelineMarker;
  editing: boolean;
  onEdit(): void;
  /** The label typed, untrimmed; the caller decides what to keep. */
  onConfirm(text: string): void;
  onCancel(): void;
  onDelete(): void;
}

function LabelEditor({
  marker,
  onConfirm,
  onCancel,
}: Pick<MarkerRowProps, "marker" | "onConfirm" | "onCancel">) {
  const [text, setText] = useState(marker.label);
  return (
    <form
      className="marker-row__editor"
      onSubmit={(event) => {
        event.preventDefault();
        onConfirm(text);
      }}
    >
      <input
        type="text"
        className="panel-text-field"
        aria-label="Marker label"
        value={text}
        autoFocus
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            onCancel();
          }
        }}
      />
      <IconButton type="submit" title="Save label">
        <Check size={14} />
      </IconButton>
      <IconButton title="Cancel" label="Cancel editing" onClick={onCancel}>
        <X size={14} />
      </IconButton>
    </form>
  );
}

export function MarkerRow({ marker, editing, onEdit, onConfirm, onCancel, onDelete }: MarkerRowProps) {
  return (
    <li className="marker-row" data-marker-id={marker.id}>
      <span className="marker-row__dot" style={{ background: marker.color }} aria-hidden="true" />
      <span className="marker-row__time">{marker.time.toFixed(2)}s</span>
      {editing ? (
        <LabelEditor marker={marker} onConfirm={onConfirm} onCancel={onCancel} />
      ) : (
        <>
          <span className="marker-row__label">{marker.label}</span>
          <IconButton
            title="Edit marker label and color"
            label={`Edit marker ${marker.label}`}
            onClick={onEdit}
          >
            <Pencil size={14} />
          </IconButton>
          <IconButton
            title="Delete this marker"
            label={`Delete marker ${marker.label}`}
            danger
            onClick={onDelete}
          >
            <Trash2 size={14} />
          </IconButton>
        </>
      )}
    </li>
  );
}
