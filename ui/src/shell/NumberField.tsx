// A number field whose value is committed (read and limited) on every change, while the
// text typed so far stays as typed until the field loses focus, so "-" or "0." can be
// typed on the way to "-5" or "0.5".

import { useState, type InputHTMLAttributes } from "react";

export interface DraftNumberInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "type" | "value" | "onChange" | "onBlur"
> {
  value: number;
  onCommit(text: string): void;
}

/** The bare input; `NumberField` puts it in the toolbar with its unit. */
export function DraftNumberInput({ value, onCommit, ...attributes }: DraftNumberInputProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      {...attributes}
      type="number"
      value={draft ?? String(value)}
      onChange={(event) => {
        setDraft(event.target.value);
        onCommit(event.target.value);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}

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
  return (
    <label className="toolbar-field" title={title}>
      <DraftNumberInput
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        onCommit={onCommit}
      />
      <span className="toolbar-field__unit">{unit}</span>
    </label>
  );
}
