// A slider and a number field side by side for one setting; both commit on every change.

import { DraftNumberInput } from "../../shell/NumberField";
import { numberFromField } from "./settingsRules";

export interface SliderFieldProps {
  label: string;
  title: string;
  value: number;
  min: number;
  max: number;
  step: number;
  unit?: string;
  onChange(value: number): void;
}

export function SliderField({ label, title, value, min, max, step, unit, onChange }: SliderFieldProps) {
  const limits = { min, max, step, title };
  return (
    <div className="slider-field">
      <input
        type="range"
        aria-label={label}
        {...limits}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
      />
      <DraftNumberInput
        aria-label={`${label} value`}
        {...limits}
        value={value}
        onCommit={(text) => onChange(numberFromField(text))}
      />
      {unit && <span className="slider-field__unit">{unit}</span>}
    </div>
  );
}
