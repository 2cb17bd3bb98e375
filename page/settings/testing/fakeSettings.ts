// A settings state for test pages: the dialog open, every preference at its usual value and
// every action a no-op, unless the test names its own.
import { defaultPreferences } from "../preferenceTable";
import type { SettingsState } from "../useSettings";

const noop = () => {};

export function fakeSettings(overrides: Partial<SettingsState> = {}): SettingsState {
  return {
    settingsOpen: true,
    openSettings: noop,
    closeSettings: noop,
    preferences: defaultPreferences(),
    setPreference: noop,
    setTrashRetentionDays: noop,
    reloading: false,
    reloadVault: async () => {},
    openDataFolder: noop,
    version: "",
    buildTime: "",
    ...overrides,
  };
}
