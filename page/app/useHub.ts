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
import type { ItemKind, VaultData } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { dialogKeepsShellInert, homeShortcutGate } from "./gate";
import { useHomeShortcuts } from "./useHomeShortcuts";
import { useNavigation } from "./useNavigation";
import { useToast } from "./useToast";
import { useViewSelection } from "./useViewSelection";

export type HubStatus = "loading" | "loaded" | "failed";

export function useHub(store: VaultStore) {
  const { toast, toastTone, showToast, clearToast } = useToast();
  const [status, setStatus] = useState<HubStatus>(() => store.status());
  const [startupError, setStartupError] = useState(() => store.startupError());
  const [data, setData] = useState<VaultData>(() => store.currentVault());
  const [kind, setKind] = useState<ItemKind>("snippet");
  const { view, setView, viewEntry, selectView } = useViewSelection();
  const [windowMode, setWindowModeState] = useState<QuilletWindowMode>("full");
  const searchRef = useRef<HTMLInputElement | null>(null);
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
    viewEntry,
    showView: selectView,
    notify,
    clearToast,
    undo: itemUndo,
    later,
    loaded,
    windowMode,
  });
  const settings = useSettings({ store, notify });
  const snippetFolders = useSnippetFolderSettings(snippets.folderOps.runFolderOp, setView);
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
  const { imageView } = images;
  const accountPage = kind === "secret" && !imageView;
  const accountArea = useAccountPage(accountPage, store.deviceKey, view);
  const secureBackup = useSecureBackup({ store, notify, accountKey: () => accountArea.keyText });
  const navigation = useNavigation({
    kind,
    imageView,
    images,
    snippets,
    setKind,
    setView,
    setWindowModeState,
    later,
    searchRef,
  });
  const { switchKind, enterImageView, switchWindowMode, showImported, showItem } = navigation;
  const sheetImport = useSheetImport({ store, notify, onImported: showImported });

  // Dialogs and the gate of the home shortcuts ----------------------------------------------------
  const dialogFlags = {
    sheetImportOpen: sheetImport.preview !== null,
    deleteConfirmOpen: snippets.trash.deleteRequest !== null,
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
    newFolderOpen: snippets.folderOps.newFolder !== null,
    renamingFolder: snippets.folderOps.rename !== null,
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
      if (result.recovered) {
        const { savedAt, lost } = result.recovered;
        notify(recoveredText(formatDateTime(savedAt), lost), "ok", saveToastMs.recovered);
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
    const unsubscribe = desktopBridge()?.onWindowMode?.((mode) => {
      setWindowModeState(mode === "mini" ? "mini" : "full");
    });
    return () => unsubscribe?.();
  }, []);

  // Going mini leaves the trash, whoever asked for the mini window.
  useEffect(() => {
    if (windowMode === "mini") setView((current) => (current === "trash" ? "all" : current));
  }, [windowMode, setView]);

  const { closeMenus, setQuery } = snippets;

  const handleListKeys = useListKeys(snippets, {
    kind,
    view,
    windowMode,
    imageView,
    locked: accountArea.showLockScreen,
  });

  useHomeShortcuts(loaded, {
    homeShortcutsEnabled,
    newFolderOpen: snippets.folderOps.newFolder !== null,
    dialogOpen: shellInert,
    bulkMode: snippets.bulk.bulkMode,
    closeNewFolder: () => snippets.folderOps.setNewFolder(null),
    leaveBulkMode: snippets.bulk.leaveBulkMode,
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
    status,
    startupError,
    data,
    kind,
    view,
    windowMode,
    imageView,
    accountPage,
    toast: { message: toast, tone: toastTone, undoOffer },
    homeShortcutsEnabled,
    backgroundInert,
    shellInert,
    reorderBlock,
    snippets,
    editor,
    settings,
    images,
    accountArea,
    sheetImport,
    secureBackup,
    samples,
    snippetFolders,
    searchRef,
    notify,
    later,
    switchKind,
    enterImageView,
    selectView,
    switchWindowMode,
    showItem,
    handleListKeys,
  };
}

export type Hub = ReturnType<typeof useHub>;
