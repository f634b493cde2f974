// A view's hook on one entry of the settings store: the stored text, redrawn when a change
// is made through the (watched) store.

import { useCallback, useSyncExternalStore } from "react";
import { subscribeToSettings, type SettingsStore } from "./store/settingsStore";

export function useSettingText(settings: SettingsStore, key: string): string | null {
  const subscribe = useCallback(
    (listener: () => void) => subscribeToSettings(settings, listener),
    [settings],
  );
  const read = () => {
    try {
      return settings.getItem(key);
    } catch {
      return null;
    }
  };
  return useSyncExternalStore(subscribe, read);
}
