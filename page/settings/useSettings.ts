// The settings' state on the hub's side: whether the dialog is open, the stored preferences with
// their setters (each stored, applied and pushed to the shell at once), the shell's version and
// the reload.
import { useCallback, useEffect, useState } from "react";
import { desktopBridge } from "../bridge/desktop";
import type { ToastTone } from "../vault/pipeline";
import { saveFailureText } from "../vault/saveMessages";
import type { RefreshRequest } from "../vault/refreshVault";
import {
  KEY_CLOSE_BEHAVIOR,
  KEY_MINI_HIDE_POLICY,
  KEY_THEME,
  KEY_TRASH_RETENTION_DAYS,
} from "../vault/storageKeys";
import type { ViewId } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import {
  applyThemeAttribute,
  readPreferences,
  writePreference,
  type CloseBehavior,
  type MiniHidePolicy,
  type Preferences,
  type Theme,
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
    const desktop = desktopBridge();
    desktop?.setMiniHidePolicy?.(preferences.miniHidePolicy);
    desktop?.setCloseBehavior?.(preferences.closeBehavior);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- pushed once at mount; the setters push every change
  }, []);

  useEffect(() => {
    applyThemeAttribute(preferences.theme, document.documentElement);
    desktopBridge()?.setTheme?.(preferences.theme);
  }, [preferences.theme]);

  /**
   * Shows the new value at once and stores it; when the shell's mirror refuses it, the stored
   * value stays, the old one is shown (and pushed) again, and the user is told.
   */
  const storePreference = useCallback(
    <K extends keyof Preferences>(
      key: string,
      field: K,
      value: Preferences[K],
      push?: (value: Preferences[K]) => void,
    ): Promise<boolean> => {
      const previous = readPreferences()[field];
      setPreferences((current) => ({ ...current, [field]: value }));
      push?.(value);
      return writePreference(key, value).then(
        () => true,
        (error: unknown) => {
          setPreferences((current) =>
            current[field] === value ? { ...current, [field]: previous } : current,
          );
          push?.(previous);
          notify(saveFailureText(error), "error");
          return false;
        },
      );
    },
    [notify],
  );

  const setTheme = useCallback(
    (theme: Theme): void => {
      void storePreference(KEY_THEME, "theme", theme);
    },
    [storePreference],
  );

  const setCloseBehavior = useCallback(
    (closeBehavior: CloseBehavior): void => {
      void storePreference(KEY_CLOSE_BEHAVIOR, "closeBehavior", closeBehavior, (value) =>
        desktopBridge()?.setCloseBehavior?.(value),
      );
    },
    [storePreference],
  );

  const setMiniHidePolicy = useCallback(
    (miniHidePolicy: MiniHidePolicy): void => {
      void storePreference(KEY_MINI_HIDE_POLICY, "miniHidePolicy", miniHidePolicy, (value) =>
        desktopBridge()?.setMiniHidePolicy?.(value),
      );
    },
    [storePreference],
  );

  const setTrashRetentionDays = useCallback(
    (trashRetentionDays: number) => {
      void storePreference(KEY_TRASH_RETENTION_DAYS, "trashRetentionDays", trashRetentionDays).then(
        (stored) => {
          if (stored) void store.purgeExpiredTrash(trashRetentionDays);
        },
      );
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
    setTheme,
    setCloseBehavior,
    setMiniHidePolicy,
    setTrashRetentionDays,
    reloading,
    reloadVault,
    openDataFolder,
    version,
    buildTime,
  };
}

export type SettingsState = ReturnType<typeof useSettings>;
