// One zone in the zone editor: its span, for gain and speed zones the value and its field,
// and the preview and delete buttons (shown while the pointer is over the row).

import { Play, Trash2 } from "lucide-react";
import type { ZoneKind } from "../../core/documentTypes";
import { MAX_SPEED, MIN_SPEED } from "../../core/editDecisions";
import { NumberField } from "../../shell/NumberField";
import { IconButton } from "../shared/IconButton";
import { formatGain, formatSpeed, formatZoneSpan, type AnyZone } from "./rules/zoneRules";

export const GAIN_FIELD_TITLE = "Volume adjustment in decibels — +6 dB doubles volume, -6 dB halves it";
const SPEED_FIELD_TITLE = "Playback speed multiplier — 1.0x is normal, 2.0x is twice as fast";

const DELETE_TITLES: Record<ZoneKind, string> = {
  cut: "Delete cut zone",
  mute: "Delete mute zone",
  gain: "Delete gain zone",
  speed: "Delete speed zone",
};

export interface ZoneRowProps {
  kind: ZoneKind;
  zone: AnyZone;
  selected: boolean;
  previewMargin: number;
  onSelect(): void;
  onPreview(): void;
  onDelete(): void;
  onValueField(text: string): void;
}

export function ZoneRow({
  kind,
  zone,
  selected,
  previewMargin,
  onSelect,
  onPreview,
  onDelete,
  onValueField,
}: ZoneRowProps) {
  const gain = kind === "gain" ? (zone as { gainDb: number }).gainDb : null;
  const speed = kind === "speed" ? (zone as { speed: number }).speed : null;
  return (
    <li
      className={`zone-row zone-row--${kind}${selected ? " zone-row--selected" : ""}`}
      aria-selected={selected}
      data-zone-id={zone.id}
      onClick={(event) => {
        // The row's own fields and buttons do not select it.
        if (!(event.target as Element).closest("button, input, label")) onSelect();
      }}
    >
      <div className="zone-row__text">
        <span className="zone-row__span">{formatZoneSpan(zone)}</span>
        {gain !== null && <span className="zone-row__value">{formatGain(gain)}</span>}
        {speed !== null && <span className="zone-row__value">{formatSpeed(speed)}</span>}
      </div>
      {gain !== null && (
        <NumberField
          label="Zone gain"
          title={GAIN_FIELD_TITLE}
          value={gain}
          min={-24}
          max={24}
          step={0.5}
          unit="dB"
          onCommit={onValueField}
        />
      )}
      {speed !== null && (
        <NumberField
          label="Zone speed"
          title={SPEED_FIELD_TITLE}
          value={speed}
          min={MIN_SPEED}
          max={MAX_SPEED}
          step={0.05}
          unit="x"
          onCommit={onValueField}
        />
      )}
      <div className="zone-row__actions">
        <IconButton
          title={`Play ${previewMargin.toFixed(2)}s before and after zone`}
          label="Preview zone"
          onClick={onPreview}
        >
          <Play size={14} />
        </IconButton>
        <IconButton title={DELETE_TITLES[kind]} danger onClick={onDelete}>
          <Trash2 size={14} />
        </IconButton>
      </div>
    </li>
  );
}
