// Small form controls of the export panel: a check box with its description, a labelled
// list, a labelled slider, and the block that writes a file in a chosen format. Each
// carries its tooltip.

import { useId, type ReactNode } from "react";
import { useAction } from "../actions/useAction";
import type { Choice } from "./rules/exportOptions";

interface PanelActionButtonProps {
  actionId: string;
  className: string;
  icon?: ReactNode;
  /** Held off for a reason the action cannot see (the panel's own busy state). */
  busy?: boolean;
}

/** A button running one of the window's actions, dimmed while it cannot run or is busy. */
export function PanelActionButton({ actionId, className, icon, busy = false }: PanelActionButtonProps) {
  const { text, tooltip, enabled, run } = useAction(actionId);
  return (
    <button type="button" className={className} title={tooltip} disabled={!enabled || busy} onClick={run}>
      {icon}
      {text}
    </button>
  );
}

interface CheckOptionProps {
  label: string;
  description?: string;
  tooltip: string;
  checked: boolean;
  disabled?: boolean;
  /** Still finding out whether the option can be used. */
  busy?: boolean;
  onChange(checked: boolean): void;
  children?: ReactNode;
}

export function CheckOption({
  label,
  description,
  tooltip,
  checked,
  disabled,
  busy,
  onChange,
  children,
}: CheckOptionProps) {
  const descriptionId = useId();
  return (
    <div className="export-check" aria-busy={busy || undefined}>
      <label className="export-check__label" title={tooltip}>
        <input
          type="checkbox"
          checked={checked}
          disabled={disabled}
          aria-describedby={description ? descriptionId : undefined}
          onChange={(event) => onChange(event.target.checked)}
        />
        <span>{label}</span>
      </label>
      {description && (
        <p id={descriptionId} className="export-hint" title={tooltip}>
          {description}
        </p>
      )}
      {children}
    </div>
  );
}

interface SelectOptionProps<T extends string | number> {
  label: string;
  tooltip?: string;
  value: T;
  choices: readonly Choice<T>[];
  /** Values shown but not choosable. */
  disabledValues?: readonly T[];
  /** The label is read out but not shown. */
  labelHidden?: boolean;
  onChange(value: T): void;
}

export function SelectOption<T extends string | number>({
  label,
  tooltip,
  value,
  choices,
  disabledValues = [],
  labelHidden = false,
  onChange,
}: SelectOptionProps<T>) {
  const id = useId();
  return (
    <div className="export-field" title={tooltip}>
      <label className={labelHidden ? "export-visually-hidden" : "export-field__label"} htmlFor={id}>
        {label}
      </label>
      <select
        id={id}
        value={String(value)}
        onChange={(event) => {
          const chosen = choices.find((choice) => String(choice.value) === event.target.value);
          if (chosen) onChange(chosen.value);
        }}
      >
        {choices.map((choice) => (
          <option
            key={String(choice.value)}
            value={String(choice.value)}
            disabled={disabledValues.includes(choice.value)}
          >
            {choice.label}
          </option>
        ))}
      </select>
    </div>
  );
}

interface SliderOptionProps {
  label: string;
  tooltip: string;
  value: number;
  shown: string;
  limits: { min: number; max: number; step: number };
  onChange(value: number): void;
}

export function SliderOption({ label, tooltip, value, shown, limits, onChange }: SliderOptionProps) {
  const id = useId();
  return (
    <div className="export-slider" title={tooltip}>
      <label className="export-slider__label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        type="range"
        min={limits.min}
        max={limits.max}
        step={limits.step}
        value={value}
        aria-valuetext={shown}
        onChange={(event) => onChange(Number(event.target.value))}
      />
      <span className="export-slider__value">{shown}</span>
    </div>
  );
}

interface FileExportBlockProps<T extends string> {
  title: string;
  icon: ReactNode;
  hint: string;
  /** The format list's name, read out but not shown. */
  formatLabel: string;
  format: T;
  choices: readonly Choice<T>[];
  setFormat(format: T): void;
  /** The action that asks where to write and writes. */
  actionId: string;
  busy: boolean;
  /** Why the action cannot run now, shown beneath it. */
  reason?: string | null;
}

/** A framed block: heading, hint, a format list and the button that writes the file. */
export function FileExportBlock<T extends string>({
  title,
  icon,
  hint,
  formatLabel,
  format,
  choices,
  setFormat,
  actionId,
  busy,
  reason,
}: FileExportBlockProps<T>) {
  const headingId = useId();
  return (
    <section className="export-section export-file-block" aria-labelledby={headingId}>
      <h3 id={headingId}>
        {icon} {title}
      </h3>
      <p className="export-hint">{hint}</p>
      <div className="export-file-block__row">
        <SelectOption<T>
          label={formatLabel}
          labelHidden
          value={format}
          choices={choices}
          onChange={setFormat}
        />
        <PanelActionButton actionId={actionId} className="button export-secondary-button" busy={busy} />
      </div>
      {reason && <p className="export-hint export-file-block__reason">{reason}</p>}
    </section>
  );
}
