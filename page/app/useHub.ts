// The window's hub: the start-up, the kind and view on show, the window mode and the dialogs
// that keep the window inert. It composes the features' hooks and hands their results down.
import { useCallback, useEffect, useRef, useState } from "react";
import { useAccountPage } from "../accounts/page";
import { useDailyBackup, useSecureBackup } from "../backup";
import { desktopBridge, type QuilletWindowMode } from "../bridge/desktop";
import { useImageView, usePictureUndo } from "../images";
import { useSheetImport } from "../import";
import { useSettings } from "../settings";
import {
  rowReorderBlock,
  useListKeys,
  useSampleSnippets,
  useSnippetEditor,
  useSnippetFolderSettings,
  useSnippets,
  useTrashPurge,
  useUndoOffer,
} from "../snippets";
import { useLater } from "../ui/useLater";
import { formatDateTime } from "../vault/datetime";
import type { ToastTone } from "../vault/pipeline";
import { recoveredText, saveToastMs } from "../vault/saveMessages";
import type { ItemKind, VaultData, VaultItem, ViewId } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { dialogKeepsShellInert, homeShortcutGate } from "./gate";
import { useHomeShortcuts } from "./useHomeShortcuts";
import { useToast } from "./useToast";

export type HubStatus = "loading" | "loaded" | "failed";

export function useHub(store: VaultStore) {
  const bridge = desktopBridge();
  const { toast, toastTone, showToast, clearToast } = useToast();
  const [status, setStatus] = useState<HubStatus>(() => store.status());
  const [startupError, setStartupError] = useState(() => store.startupError());
  const [data, setData] = useState<VaultData>(() => store.currentVault());
  const [kind, setKind] = useState<ItemKind>("snippet");
  const [view, setView] = useState<ViewId>("all");
  const [windowMode, setWindowModeState] = useState<QuilletWindowMode>("full");
  const [version, setVersion] = useState("");
  const [buildTime, setBuildTime] = useState("");
  const searchRef = useRef<HTMLInputElement | null>(null);
  const selectViewRef = useRef<(view: ViewId) => void>(() => {});
  const loaded = status === "loaded";
  const later = useLater();

  const itemUndo = useUndoOffer(data.items);
  const { undoOffer, dropUndoOffer } = itemUndo;
  const pictureUndo = usePictureUndo(undoOffer);
  const { drop: dropPictureUndo } = pictureUndo;
  /** Every message of the page; a new one ends the undo offer so it never hides a failure. */
  const notify = useCallback(
    (message: string, tone?: ToastTone, ms?: number) => {
      if (message !== "") dropUndoOffer();
      if (message !== "") dropPictureUndo();
      showToast(message, tone, ms);
    },
    [dropUndoOffer, dropPictureUndo, showToast],
  );

  // The features ----------------------------------------------------------------------------
  const snippets = useSnippets({
    store,
    data,
    kind,
    view,
    setView,
    showView: (next) => selectViewRef.current(next),
    notify,
    clearToast,
    undo: itemUndo,
    later,
    loaded,
    windowMode,
  });
  const sheetImport = useSheetImport({ store, notify, onImported: () => showImported() });
  const secureBackup = useSecureBackup({ store, notify, accountKey: () => accountArea.keyText });
  const settings = useSettings({ store, notify });
  const snippetFolders = useSnippetFolderSettings(snippets.runFolderOp, setView);
  const { preferences } = settings;
  const samples = useSampleSnippets(store, notify);
  const images = useImageView({
    deviceKey: loaded ? store.deviceKey() : "",
    notify,
    undo: pictureUndo,
    dropItemUndo: dropUndoOffer,
    retentionDays: preferences.trashRetentionDays,
    settingsOpen: settings.settingsOpen,
  });
  const { imageView, enter: enterImages, leave: leaveImages } = images;
  const accountPage = kind === "secret" && !imageView;
  const accountArea = useAccountPage(accountPage, store.deviceKey, view);

  // Dialogs and the gate of the home shortcuts ----------------------------------------------------
  const dialogFlags = {
    sheetImportOpen: sheetImport.preview !== null,
    deleteConfirmOpen: snippets.deleteRequest !== null,
    settingsOpen: settings.settingsOpen,
    backupDialogOpen: secureBackup.mode !== null,
  };
  const shellInert = dialogKeepsShellInert(dialogFlags);
  const editor = useSnippetEditor({
    store,
    notify,
    kind,
    view,
    folders: data.folders,
    shellInert,
    searchRef,
  });
  const { homeShortcutsEnabled, backgroundInert } = homeShortcutGate({
    // In the mini window the editor is not on screen: its draft waits for the full window.
    editorOpen: editor.editorOpen && windowMode === "full",
    placeholderFocused: snippets.placeholderFocused,
    newFolderOpen: snippets.newFolder !== null,
    renamingFolder: snippets.rename !== null,
    ...dialogFlags,
  });
  const reorderBlock = rowReorderBlock(view, snippets.query, snippets.searchAllFolders, shellInert);

  // Start-up ---------------------------------------------------------------------------------
  useEffect(() => {
    store.setToastSink(notify);
  }, [store, notify]);

  useEffect(() => {
    const unsubscribe = store.subscribe(setData);
    let cancelled = false;
    void store.loadVaultOnStart().then((result) => {
      if (cancelled) return;
      if (!result.ok) {
        setStartupError(result.error);
        setStatus("failed");
        return;
      }
      setData(store.currentVault());
      if (result.restored) {
        setKind(result.restored.kind);
        setView(result.restored.view);
        snippets.restoreSearch(result.restored);
      }
      images.setImageView(result.imageView);
      setStatus("loaded");
      if (result.recoveredAt !== undefined) {
        notify(recoveredText(formatDateTime(result.recoveredAt)), "ok", saveToastMs.recovered);
      }
    });
    return () => {
      cancelled = true;
      unsubscribe();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the vault loads once per store; what it restores is put back then only
  }, [store]);

  useEffect(() => {
    if (!loaded) return;
    return store.startPipeline();
  }, [loaded, store]);
  useTrashPurge(store, loaded, data.items, preferences.trashRetentionDays);
  useDailyBackup(loaded && startupError === "");

  useEffect(() => {
    const desktop = desktopBridge();
    desktop?.getVersion?.().then(setVersion, () => {});
    desktop?.getBuildTime?.().then(setBuildTime, () => {});
    const unsubscribe = desktop?.onWindowMode?.((mode) => {
      setWindowModeState(mode === "mini" ? "mini" : "full");
    });
    return () => unsubscribe?.();
  }, []);

  // Going mini leaves the trash, whoever asked for the mini window.
  useEffect(() => {
    if (windowMode === "mini") setView((current) => (current === "trash" ? "all" : current));
  }, [windowMode]);

  // Navigation -------------------------------------------------------------------------------
  const focusSearch = useCallback(
    (ms: number) => later(() => searchRef.current?.focus(), ms),
    [later],
  );
  const { startOver, enterView, clearFilters, searchFor, closeMenus, setQuery } = snippets;

  const switchKind = useCallback(
    (next: ItemKind) => {
      if (next === kind && !imageView) return;
      leaveImages();
      setKind(next);
      setView("all");
      startOver(true);
    },
    [kind, imageView, leaveImages, startOver],
  );

  const enterImageView = useCallback(() => {
    if (imageView) return;
    enterImages();
    startOver(false);
  }, [imageView, enterImages, startOver]);

  const selectView = useCallback(
    (next: ViewId) => {
      setView(next);
      enterView(next);
    },
    [enterView],
  );
  selectViewRef.current = selectView;

  const switchWindowMode = useCallback(
    (mode: QuilletWindowMode) => {
      setWindowModeState(mode);
      closeMenus();
      desktopBridge()?.setWindowMode?.(mode);
      focusSearch(60);
    },
    [closeMenus, focusSearch],
  );

  const showImported = () => {
    leaveImages();
    setKind("snippet");
    setView("all");
    clearFilters();
  };

  const showItem = useCallback(
    (item: VaultItem) => {
      leaveImages();
      setKind("snippet");
      setView("all");
      searchFor(item);
    },
    [leaveImages, searchFor],
  );

  const handleListKeys = useListKeys(snippets, {
    kind,
    view,
    windowMode,
    imageView,
    locked: accountArea.showLockScreen,
  });

  useHomeShortcuts(loaded, {
    homeShortcutsEnabled,
    newFolderOpen: snippets.newFolder !== null,
    dialogOpen: shellInert,
    bulkMode: snippets.bulkMode,
    closeNewFolder: () => snippets.setNewFolder(null),
    leaveBulkMode: snippets.leaveBulkMode,
    clearSearch: () => {
      setQuery("");
      closeMenus();
    },
    showAll: () => {
      setView("all");
      setQuery("");
    },
    searchBox: () => searchRef.current,
  });

  return {
    ...snippets,
    ...editor,
    ...settings,
    snippets,
    snippetEditor: editor,
    status,
    startupError,
    data,
    kind,
    view,
    windowMode,
    version,
    buildTime,
    toast,
    toastTone,
    undoOffer,
    bridgePresent: bridge !== undefined,
    imageView,
    images,
    accountPage,
    accountArea,
    sheetImport,
    secureBackup,
    samples,
    snippetFolders,
    homeShortcutsEnabled,
    backgroundInert,
    shellInert,
    reorderBlock,
    searchRef,
    notify,
    switchKind,
    enterImageView,
    selectView,
    switchWindowMode,
    showItem,
    handleListKeys,
    focusSearch,
    later,
  };
}

export type Hub = ReturnType<typeof useHub>;
