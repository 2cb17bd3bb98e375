// The settings' state on the hub's side: whether the dialog is open, the stored preferences with
// their setters (each stored, applied and pushed to the shell at once), the reload and the
// phrase-folder operations of the folder manager.
import {
  useCallback,
  useEffect,
  useMemo,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import { desktopBridge } from "../bridge/desktop";
import { autoFolderColors, neutralFolderColor } from "../vault/colors";
import {
  colorEntries,
  createVaultFolder,
  deleteVaultFolder,
  folderMessages,
  isLockedFolder,
  normalizeFolderName,
  renameVaultFolder,
  setVaultFolderColor,
  type FolderChange,
} from "../vault/folders";
import { arrayMove, arrayMoveByStep } from "../vault/ordering";
import type { RefreshRequest } from "../vault/refreshVault";
import { countByFolder } from "../vault/search";
import {
  KEY_CLOSE_BEHAVIOR,
  KEY_MINI_HIDE_POLICY,
  KEY_THEME,
  KEY_TRASH_RETENTION_DAYS,
} from "../vault/storageKeys";
import type { VaultData, ViewId } from "../vault/types";
import { folderView, itemsOfKind } from "../vault/views";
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
import type { ToastTone } from "../vault/pipeline";
import type { FolderGroup, FolderGroupBinding, FolderGroupOps } from "./types";

export type FolderOpRunner = (
  op: (data: VaultData) => FolderChange,
  successText: string,
) => Promise<string>;

export interface SettingsDependencies {
  store: VaultStore;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
  runFolderOp: FolderOpRunner;
  setView: Dispatch<SetStateAction<ViewId>>;
}

const ORDER_SAVED = "目录顺序已更新";

const DATA_FOLDER_FAILED = "无法打开数据文件夹";

/** The phrase folders as the folder manager shows them. */
export function snippetFolderGroup(data: VaultData): FolderGroup {
  const names = data.folders.snippet;
  const auto = autoFolderColors(names);
  const chosen = new Map(colorEntries(data.folderColors, "snippet"));
  const counts = countByFolder(itemsOfKind(data.items, "snippet", "active"));
  return {
    kind: "snippet",
    title: "话术目录",
    unit: "条",
    nameMax: 30,
    sortable: true,
    autoColor: true,
    folders: names.map((name) => ({
      name,
      count: counts.get(name) ?? 0,
      color: chosen.get(name) ?? auto.get(name) ?? neutralFolderColor,
      locked: isLockedFolder("snippet", name),
    })),
  };
}

/** Adding a phrase folder as a folder change: a blank or taken name is an error. */
export function addSnippetFolder(data: VaultData, name: string): FolderChange {
  const creation = createVaultFolder(data.folders, "snippet", name);
  if (creation.folder === "") return { data, error: folderMessages.emptyName };
  if (!creation.created) return { data, error: folderMessages.duplicate };
  return { data: { ...data, folders: creation.folders } };
}

export function useSettings({ store, notify, runFolderOp, setView }: SettingsDependencies) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [preferences, setPreferences] = useState<Preferences>(readPreferences);
  const [reloading, setReloading] = useState(false);

  useEffect(() => {
    const desktop = desktopBridge();
    desktop?.setMiniHidePolicy?.(preferences.miniHidePolicy);
    desktop?.setCloseBehavior?.(preferences.closeBehavior);
    // Pushed once at mount; the setters push every change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    applyThemeAttribute(preferences.theme, document.documentElement);
    desktopBridge()?.setTheme?.(preferences.theme);
  }, [preferences.theme]);

  const setTheme = useCallback((theme: Theme) => {
    writePreference(KEY_THEME, theme);
    setPreferences((current) => ({ ...current, theme }));
  }, []);

  const setCloseBehavior = useCallback((closeBehavior: CloseBehavior) => {
    writePreference(KEY_CLOSE_BEHAVIOR, closeBehavior);
    setPreferences((current) => ({ ...current, closeBehavior }));
    desktopBridge()?.setCloseBehavior?.(closeBehavior);
  }, []);

  const setMiniHidePolicy = useCallback((miniHidePolicy: MiniHidePolicy) => {
    writePreference(KEY_MINI_HIDE_POLICY, miniHidePolicy);
    setPreferences((current) => ({ ...current, miniHidePolicy }));
    desktopBridge()?.setMiniHidePolicy?.(miniHidePolicy);
  }, []);

  const setTrashRetentionDays = useCallback(
    (trashRetentionDays: number) => {
      writePreference(KEY_TRASH_RETENTION_DAYS, trashRetentionDays);
      setPreferences((current) => ({ ...current, trashRetentionDays }));
      void store.purgeExpiredTrash(trashRetentionDays);
    },
    [store],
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

  const snippetFolderOps = useMemo((): FolderGroupOps => {
    const run = runFolderOp;
    return {
      add: (name) => run((data) => addSnippetFolder(data, name), "目录已创建"),
      rename: async (from, to) => {
        const target = normalizeFolderName(to);
        const error = await run(
          (data) => renameVaultFolder(data, "snippet", from, to),
          "目录已重命名",
        );
        if (!error) {
          setView((current) => (current === folderView(from) ? folderView(target) : current));
        }
        return error;
      },
      remove: async (name) => {
        const error = await run(
          (data) => deleteVaultFolder(data, "snippet", name),
          "已删除目录「" + name + "」",
        );
        if (!error) setView((current) => (current === folderView(name) ? "all" : current));
        return error;
      },
      color: (name, color) =>
        run((data) => ({ data: setVaultFolderColor(data, "snippet", name, color) }), "颜色已更新"),
      move: (name, step) =>
        run(
          (data) => ({
            data: {
              ...data,
              folders: {
                ...data.folders,
                snippet: arrayMoveByStep(data.folders.snippet, name, step),
              },
            },
          }),
          ORDER_SAVED,
        ),
      reorder: (source, target) =>
        run(
          (data) => ({
            data: {
              ...data,
              folders: {
                ...data.folders,
                snippet: arrayMove(data.folders.snippet, source, target),
              },
            },
          }),
          ORDER_SAVED,
        ),
    };
  }, [runFolderOp, setView]);

  const snippetFolders = useCallback(
    (data: VaultData): FolderGroupBinding => ({
      group: snippetFolderGroup(data),
      ops: snippetFolderOps,
    }),
    [snippetFolderOps],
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
    snippetFolders,
  };
}

export type SettingsState = ReturnType<typeof useSettings>;
