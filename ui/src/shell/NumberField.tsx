// A number field whose value is committed (read and limited) on every change, while the
// text typed so far stays as typed until the field loses focus, so "-" or "0." can be
// typed on the way to "-5" or "0.5".

import { useState } from "react";

export interface NumberFieldProps {
  value: number;
  min?: number;
  max?: number;
  step: number;
  title: string;
  label: string;
  unit: string;
  onCommit(text: string): void;
}

export function NumberField({ value, min, max, step, title, label, unit, onCommit }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <label className="toolbar-field" title={title}>
      <input
        type="number"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={draft ?? String(value)}
        onChange={(event) => {
          setDraft(event.target.value);
          onCommit(event.target.value);
        }}
        onBlur={() => setDraft(null)}
      />
      <span className="toolbar-field__unit">{unit}</span>
    </label>
  );
}
