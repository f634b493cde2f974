// The keyboard shortcuts: two presets, conflict warnings, and one capture field per
// binding. The shortcut handler reads the stored table at every key press, so a change
// here applies at once.

import { useMemo, useState, type KeyboardEvent } from "react";
import { applyPreset, readKeybindings, resetBinding } from "../../actions/shortcuts";
import {
  findConflicts,
  KEYBINDINGS_KEY,
  recordedKeyCombination,
  storeKeybindings,
  type Binding,
} from "../../core/keybindings";
import { useSettingText } from "../../core/useSettingText";
import { useServices } from "../../shell/ShellContext";
import { IconButton } from "../IconButton";

function CaptureField({
  binding,
  captured,
  onCapture,
  onRelease,
  onRecord,
}: {
  binding: Binding;
  captured: boolean;
  onCapture(): void;
  onRelease(): void;
  onRecord(keys: string): void;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Every key is the new shortcut: nothing is typed, Tab does not move on, and the
    // window's own key handling (Escape, shortcuts) never sees the press.
    event.preventDefault();
    event.stopPropagation();
    const keys = recordedKeyCombination(event);
    if (keys !== null) onRecord(keys);
  };
  return (
    <input
      type="text"
      className={captured ? "shortcut-field shortcut-field--captured" : "shortcut-field"}
      aria-label={`Shortcut for ${binding.label}`}
      placeholder="Type shortcut"
      title="Click then press the desired key combination"
      value={binding.keys}
      readOnly
      onFocus={onCapture}
      onBlur={onRelease}
      onKeyDown={onKeyDown}
    />
  );
}

export function ShortcutSettings() {
  const { settings } = useServices();
  const storedText = useSettingText(settings, KEYBINDINGS_KEY);
  // Parsed again only when the stored text changes.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const table = useMemo(() => readKeybindings(settings), [settings, storedText]);
  const conflicts = useMemo(() => findConflicts(table), [table]);
  const [capturedRow, setCapturedRow] = useState<number | null>(null);

  const record = (row: number, keys: string) => {
    storeKeybindings(
      table.map((binding, index) => (index === row ? { ...binding, keys } : binding)),
      settings,
    );
    setCapturedRow(null);
  };

  return (
    <div className="panel-box">
      <h3 className="panel-box__title">Keyboard Shortcuts</h3>
      <div className="shortcut-presets">
        <button
          type="button"
          className="button"
          title="Reset all shortcuts to the Standard preset"
          onClick={() => applyPreset("standard", settings)}
        >
          Standard Preset
        </button>
        <button
          type="button"
          className="button"
          title="Reset all shortcuts to the Left-Hand preset"
          onClick={() => applyPreset("left-hand", settings)}
        >
          Left-Hand Preset
        </button>
      </div>
      {conflicts.length > 0 && (
        <p className="shortcut-conflicts" role="alert">
          {`⚠️ ${conflicts.join("; ")}`}
        </p>
      )}
      <ul className="panel-list shortcut-list">
        {table.map((binding, row) => (
          // A hand-edited table may repeat an id, so rows are told apart by position.
          <li key={row} className="shortcut-row">
            <span className="shortcut-row__label">{binding.label}</span>
            <CaptureField
              binding={binding}
              captured={capturedRow === row}
              onCapture={() => setCapturedRow(row)}
              onRelease={() => setCapturedRow((captured) => (captured === row ? null : captured))}
              onRecord={(keys) => record(row, keys)}
            />
            <IconButton
              title="Reset this shortcut to default"
              label={`Reset ${binding.label} to default`}
              onPress={() => storeKeybindings(resetBinding(table, binding.id), settings)}
            >
              ↺
            </IconButton>
          </li>
        ))}
      </ul>
      <p className="panel__note">
        Press <kbd>?</kbd> anytime to view shortcuts. Changes apply immediately.
      </p>
    </div>
  );
}
