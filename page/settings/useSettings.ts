// The settings' state on the hub's side: whether the dialog is open, the stored preferences of
// the table with their setter (each change stored, applied and pushed to the shell at once), the
// shell's version and the reload.
import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { desktopBridge } from "../bridge/desktop";
import type { ToastTone } from "../vault/pipeline";
import { saveFailureText } from "../vault/saveMessages";
import type { RefreshRequest } from "../vault/refreshVault";
import type { ViewId } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import {
  preferenceRow,
  preferenceTable,
  type PreferenceField,
  type Preferences,
} from "./preferenceTable";
import {
  applyThemeAttribute,
  pushPreference,
  readPreferences,
  writePreference,
} from "./preferences";

export interface SettingsDependencies {
  store: VaultStore;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
}

const DATA_FOLDER_FAILED = "无法打开数据文件夹";

export function useSettings({ store, notify }: SettingsDependencies) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [preferences, setPreferences] = useState<Preferences>(readPreferences);
  const [reloading, setReloading] = useState(false);
  const [version, setVersion] = useState("");
  const [buildTime, setBuildTime] = useState("");

  useEffect(() => {
    const desktop = desktopBridge();
    desktop?.getVersion?.().then(setVersion, () => {});
    desktop?.getBuildTime?.().then(setBuildTime, () => {});
  }, []);

  useEffect(() => {
    for (const row of preferenceTable) pushPreference(row.field, preferences[row.field]);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- pushed once at mount; the setter pushes every change
  }, []);

  // Before paint, so no frame shows the list in one theme and the picker on another.
  useLayoutEffect(() => {
    applyThemeAttribute(preferences.theme, document.documentElement);
  }, [preferences.theme]);

  /**
   * Shows the new value at once, pushes it and stores it; when the shell's mirror refuses it, the
   * user is told and the screen and the shell take what the refused write left stored: a later
   * pick still under way, or else the last confirmed value, never the refused one.
   */
  const storePreference = useCallback(
    <F extends PreferenceField>(field: F, value: Preferences[F]): Promise<boolean> => {
      setPreferences((current) => ({ ...current, [field]: value }));
      pushPreference(field, value);
      return writePreference(preferenceRow(field).key, value).then(
        () => true,
        (error: unknown) => {
          const stored = readPreferences()[field];
          setPreferences((current) => ({ ...current, [field]: stored }));
          pushPreference(field, stored);
          notify(saveFailureText(error), "error");
          return false;
        },
      );
    },
    [notify],
  );

  const setPreference = useCallback(
    <F extends PreferenceField>(field: F, value: Preferences[F]): void => {
      void storePreference(field, value);
    },
    [storePreference],
  );

  /** Also purges what the new retention lets go, once it is stored. */
  const setTrashRetentionDays = useCallback(
    (trashRetentionDays: number) => {
      void storePreference("trashRetentionDays", trashRetentionDays).then((stored) => {
        if (stored) void store.purgeExpiredTrash(trashRetentionDays);
      });
    },
    [store, storePreference],
  );

  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);

  const openDataFolder = useCallback(() => {
    const open = desktopBridge()?.openDataFolder;
    if (!open) return;
    open().catch(() => notify(DATA_FOLDER_FAILED, "error"));
  }, [notify]);

  /** Re-reads the vault; a reload in place hands the view that fits the re-read folders back. */
  const reloadVault = useCallback(
    async (request: RefreshRequest, showView: (view: ViewId) => void) => {
      setReloading(true);
      const outcome = await store.refreshVault(request);
      if (outcome.status === "relaunching") return;
      setReloading(false);
      if (outcome.status === "refreshed") showView(outcome.view);
    },
    [store],
  );

  return {
    settingsOpen,
    openSettings,
    closeSettings,
    preferences,
    setPreference,
    setTrashRetentionDays,
    reloading,
    reloadVault,
    openDataFolder,
    version,
    buildTime,
  };
}

export type SettingsState = ReturnType<typeof useSettings>;
