// The application hub: all interface state of the page, the derived list, and every operation
// the layouts call. Vault changes go through the vault store's queue.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
} from "react";
import { desktopBridge, type QuilletWindowMode } from "../bridge/desktop";
import { useImageView, usePictureUndo } from "../images";
import { copyToClipboard } from "../vault/clipboard";
import { autoFolderColors, neutralFolderColor } from "../vault/colors";
import { colorEntries } from "../vault/folders";
import { moveAvailability } from "../vault/ordering";
import { countByFolder } from "../vault/search";
import { useAccountPage } from "../accounts/page";
import { moveItems } from "../vault/trash";
import type { ItemKind, VaultData, VaultItem, ViewId } from "../vault/types";
import { kindOf } from "../vault/types";
import { markItemUsed } from "../vault/usage";
import { ALL_PRODUCTS, folderOfView, itemsOfKind, viewCounts } from "../vault/views";
import type { VaultStore } from "../vault/vaultStore";
import { textForLanguage, needsFill, type FillState } from "../snippets/placeholders/fill";
import { placeholderNames } from "../vault/placeholders";
import { entryOf, withEntry, type NameMap } from "../vault/nameMap";
import { useEditorSession } from "../snippets/editor/useEditorSession";
import { useSheetImport } from "../import";
import { useSecureBackup } from "../backup";
import {
  applyEditorSave,
  savedToastText,
  type EditorSavePayload,
} from "../snippets/editor/model/save";
import { prefersReducedMotion } from "../ui/motion";
import { focusFirstEmptyPlaceholder, scrollRowIntoView } from "../snippets/dom";
import { CONFIRM_MS, MISSING_MS, decideFillAndCopy } from "../snippets/fillCopy";
import { fillStateFor } from "../snippets/list/rowModel";
import { dialogKeepsShellInert, homeShortcutGate } from "./gate";
import { isComposingKey } from "../ui/keys";
import { COLLAPSE_MS, COPIED_MS, hubMessages, hubToastMs, movedText } from "../snippets/messages";
import { readOpenCard, writeOpenCard } from "../snippets/openCard";
import { useDailyBackup } from "../backup";
import { useSettings } from "../settings";
import { useBulkSelection } from "../snippets/useBulkSelection";
import { useFolderOps } from "../snippets/useFolderOps";
import { useReorderOps } from "../snippets/useReorderOps";
import { useHomeShortcuts } from "./useHomeShortcuts";
import { useTrashPurge } from "../snippets/useTrashPurge";
import { useToast } from "./useToast";
import { useTrashActions } from "../snippets/useTrashActions";
import { useUndoOffer } from "../snippets/useUndoOffer";
import { useValueMemory } from "../snippets/useValueMemory";
import { useSampleSnippets } from "../snippets/useSampleSnippets";
import type { ToastTone } from "./toast";

export type { DeleteRequest } from "../snippets/useTrashActions";
export type { FolderMenuState, FolderRename, NewFolderForm } from "../snippets/useFolderOps";
import {
  collapsedKeyOf,
  expandedRowId,
  isBlankQuery,
  rowReorderBlock,
  selectedIndexOf,
} from "../snippets/visible";
import { useVisibleItems } from "../snippets/useVisibleItems";

export type HubStatus = "loading" | "loaded" | "failed";

type Timer = ReturnType<typeof setTimeout>;

function withItem(data: VaultData, id: string, change: (item: VaultItem) => VaultItem): VaultData {
  return { ...data, items: data.items.map((item) => (item.id === id ? change(item) : item)) };
}

export function useHub(store: VaultStore) {
  const bridge = desktopBridge();
  const { toast, toastTone, showToast, clearToast } = useToast();

  // Start-up --------------------------------------------------------------------------------
  const [status, setStatus] = useState<HubStatus>(() => store.status());
  const [startupError, setStartupError] = useState(() => store.startupError());
  const [data, setData] = useState<VaultData>(() => store.currentVault());

  // Interface state ----------------------------------------------------------------------
  const [kind, setKind] = useState<ItemKind>("snippet");
  const [view, setView] = useState<ViewId>("all");
  const [query, setQueryState] = useState("");
  const [searchAllFolders, setSearchAllFolders] = useState(false);
  const [englishSearch, setEnglishSearch] = useState(false);
  const [productFilter, setProductFilter] = useState(ALL_PRODUCTS);
  const [cursor, setCursor] = useState(0);
  const [openCard, setOpenCardState] = useState(readOpenCard);
  const [collapsedKey, setCollapsedKey] = useState("");
  const [collapsingIds, setCollapsingIds] = useState<string[]>([]);
  const editorSession = useEditorSession();
  const { undoOffer, offerUndo, dropUndoOffer } = useUndoOffer(data.items);
  const pictureUndo = usePictureUndo(undoOffer);
  const editor = editorSession.session;
  const [copiedId, setCopiedId] = useState("");
  const [rowMenuId, setRowMenuId] = useState("");
  const [productMenu, setProductMenu] = useState(false);
  const [fillState, setFillState] = useState<FillState | undefined>(undefined);
  const [placeholderFocused, setPlaceholderFocused] = useState(false);
  const [windowMode, setWindowModeState] = useState<QuilletWindowMode>("full");
  const [version, setVersion] = useState("");
  const [buildTime, setBuildTime] = useState("");

  const searchRef = useRef<HTMLInputElement | null>(null);
  const editorTriggerRef = useRef<Element | null>(null);
  const focusReturnPendingRef = useRef(false);
  const copiedTimerRef = useRef<Timer | undefined>(undefined);
  const collapseTimersRef = useRef(new Map<string, Timer>());
  const focusTimersRef = useRef(new Set<Timer>());

  /** Every message of the page; a new one ends the undo offer so it never hides a failure. */
  const notify = useCallback(
    (message: string, tone?: ToastTone, ms?: number) => {
      if (message !== "") dropUndoOffer();
      if (message !== "") pictureUndo.drop();
      showToast(message, tone, ms);
    },
    [dropUndoOffer, pictureUndo.drop, showToast],
  );

  const valueStore = useValueMemory(notify);
  const { valueMemory, pinnedValues, valuesCollapsed, rememberFilled } = valueStore;
  const resetCursor = useCallback(() => setCursor(0), []);
  const trash = useTrashActions({
    store,
    notify,
    clearToast,
    undoOffer,
    offerUndo,
    dropUndoOffer,
    resetCursor,
  });
  const { deleteRequest, trashWithUndo } = trash;
  const sheetImport = useSheetImport({ store, notify, onImported: () => showImported() });
  const secureBackup = useSecureBackup({ store, notify, accountKey: () => accountArea.keyText });
  const selectViewRef = useRef<(view: ViewId) => void>(() => {});
  const folderOps = useFolderOps({
    store,
    kind,
    notify,
    showView: (next) => selectViewRef.current(next),
    setView,
  });
  const { newFolder, setNewFolder, rename, setRename, setFolderMenu, setDeletePending } = folderOps;
  const settings = useSettings({ store, notify, runFolderOp: folderOps.runFolderOp, setView });
  const { preferences } = settings;
  const samples = useSampleSnippets(store, notify);

  // Derived values --------------------------------------------------------------------------
  const images = useImageView({
    deviceKey: status === "loaded" ? store.deviceKey() : "",
    notify,
    undo: pictureUndo,
    dropItemUndo: dropUndoOffer,
    retentionDays: preferences.trashRetentionDays,
    settingsOpen: settings.settingsOpen,
  });
  const { imageView } = images;
  const accountPage = kind === "secret" && !imageView;
  const accountArea = useAccountPage(accountPage, store.deviceKey, view);
  const folders = data.folders[kind];
  const folderColors = useMemo(() => {
    const colors = new Map(autoFolderColors(folders));
    for (const [name, color] of colorEntries(data.folderColors, kind)) colors.set(name, color);
    return colors;
  }, [data.folderColors, folders, kind]);
  const folderColorOf = useCallback(
    (folder: string | undefined) =>
      folder && folder.trim() !== ""
        ? (folderColors.get(folder) ?? neutralFolderColor)
        : neutralFolderColor,
    [folderColors],
  );
  const liveItems = useMemo(() => itemsOfKind(data.items, kind, "active"), [data.items, kind]);
  const trashedItems = useMemo(() => itemsOfKind(data.items, kind, "trash"), [data.items, kind]);
  const folderCounts = useMemo(() => countByFolder(liveItems), [liveItems]);
  const counts = useMemo(() => viewCounts(data.items, kind), [data.items, kind]);
  const visible = useVisibleItems({
    items: data.items,
    kind,
    view,
    query,
    searchAllFolders,
    englishSearch,
    productFilter,
  });
  const bulk = useBulkSelection({ visible, store, notify, trashWithUndo, setRowMenuId });
  const { bulkMode, leaveBulkMode } = bulk;
  const moveFlags = useMemo(() => moveAvailability(visible), [visible]);
  const selectedIndex = selectedIndexOf(visible, openCard, cursor);
  const expandedId = expandedRowId({
    visible,
    openCard,
    cursor,
    collapsedKey,
    view,
    kind,
    query,
    bulkMode,
  });
  const editorOpen = editor !== null;
  const dialogFlags = {
    sheetImportOpen: sheetImport.preview !== null,
    deleteConfirmOpen: deleteRequest !== null,
    settingsOpen: settings.settingsOpen,
    backupDialogOpen: secureBackup.mode !== null,
  };
  const shellInert = dialogKeepsShellInert(dialogFlags);
  const { homeShortcutsEnabled, backgroundInert } = homeShortcutGate({
    // In the mini window the editor is not on screen: its draft waits for the full window.
    editorOpen: editorOpen && windowMode === "full",
    placeholderFocused,
    newFolderOpen: newFolder !== null,
    renamingFolder: rename !== null,
    ...dialogFlags,
  });
  const reorderBlock = rowReorderBlock(view, query, searchAllFolders, shellInert);

  // Small helpers ------------------------------------------------------------------------
  const later = useCallback((action: () => void, ms: number) => {
    const timer = setTimeout(() => {
      focusTimersRef.current.delete(timer);
      action();
    }, ms);
    focusTimersRef.current.add(timer);
  }, []);

  const focusSearch = useCallback(
    (ms: number) => later(() => searchRef.current?.focus(), ms),
    [later],
  );

  const setOpenCard = useCallback((id: string) => {
    setOpenCardState(id);
    writeOpenCard(id);
  }, []);

  const setQuery = useCallback((text: string) => {
    setQueryState(text);
    setCursor(0);
    setRowMenuId("");
    if (isBlankQuery(text)) {
      setSearchAllFolders(false);
      setEnglishSearch(false);
    }
  }, []);

  // Start-up sequence -------------------------------------------------------------------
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
        setProductFilter(result.restored.productFilter);
        setQueryState(result.restored.query);
      }
      images.setImageView(result.imageView);
      setStatus("loaded");
    });
    return () => {
      cancelled = true;
      unsubscribe();
    };
  }, [store]);

  useEffect(() => {
    if (status !== "loaded") return;
    return store.startPipeline();
  }, [status, store]);
  useTrashPurge(store, status === "loaded", data.items, preferences.trashRetentionDays);
  useDailyBackup(status === "loaded" && startupError === "");

  useEffect(() => {
    const desktop = desktopBridge();
    desktop?.getVersion?.().then(setVersion, () => {});
    desktop?.getBuildTime?.().then(setBuildTime, () => {});
    const unsubscribe = desktop?.onWindowMode?.((mode) => {
      setWindowModeState(mode === "mini" ? "mini" : "full");
    });
    return () => unsubscribe?.();
  }, []);

  // Timers end with the page.
  useEffect(() => {
    const collapseTimers = collapseTimersRef.current;
    const focusTimers = focusTimersRef.current;
    return () => {
      clearTimeout(copiedTimerRef.current);
      for (const timer of collapseTimers.values()) clearTimeout(timer);
      for (const timer of focusTimers) clearTimeout(timer);
    };
  }, []);

  // Going mini leaves the trash, whoever asked for the mini window.
  useEffect(() => {
    if (windowMode === "mini") setView((current) => (current === "trash" ? "all" : current));
  }, [windowMode]);

  useEffect(() => {
    if (status === "loaded") scrollRowIntoView(selectedIndex);
  }, [status, selectedIndex, windowMode, view, kind]);

  // Cursor and expanded row -----------------------------------------------------------------
  const startCollapse = useCallback((id: string) => {
    if (id === "" || prefersReducedMotion()) return;
    const timers = collapseTimersRef.current;
    clearTimeout(timers.get(id));
    setCollapsingIds((current) => (current.includes(id) ? current : [...current, id]));
    timers.set(
      id,
      setTimeout(() => {
        timers.delete(id);
        setCollapsingIds((current) => current.filter((entry) => entry !== id));
      }, COLLAPSE_MS),
    );
  }, []);

  const moveCursor = useCallback(
    (next: (index: number) => number) => {
      const index = Math.min(Math.max(0, next(selectedIndex)), Math.max(0, visible.length - 1));
      const target = visible[index];
      if (expandedId !== "" && expandedId !== target?.id) startCollapse(expandedId);
      setCursor(index);
      setCollapsedKey("");
      if (!bulkMode) setOpenCard(target?.id ?? "");
    },
    [selectedIndex, visible, expandedId, bulkMode, startCollapse, setOpenCard],
  );

  const selectRow = useCallback(
    (index: number) => {
      const target = visible[index];
      if (fillState && target && fillState.itemId !== target.id) setFillState(undefined);
      moveCursor(() => index);
      setRowMenuId("");
    },
    [visible, fillState, moveCursor],
  );

  const collapseExpandedRow = useCallback(() => {
    if (bulkMode || expandedId === "") return;
    startCollapse(expandedId);
    setCollapsedKey(collapsedKeyOf(cursor, view, kind, query));
    setOpenCard("");
    setRowMenuId("");
  }, [bulkMode, expandedId, startCollapse, cursor, view, kind, query, setOpenCard]);

  // Navigation -------------------------------------------------------------------------
  const closeTransientUi = useCallback(() => {
    setRowMenuId("");
    setFolderMenu(null);
    setDeletePending("");
    leaveBulkMode();
  }, [leaveBulkMode]);

  const switchKind = useCallback(
    (next: ItemKind) => {
      if (next === kind && !imageView) return;
      images.leave();
      setKind(next);
      setView("all");
      setProductFilter(ALL_PRODUCTS);
      setQuery("");
      setCursor(0);
      closeTransientUi();
      setRename(null);
      setNewFolder(null);
      setFillState(undefined);
    },
    [kind, imageView, images.leave, setQuery, closeTransientUi],
  );

  const enterImageView = useCallback(() => {
    if (imageView) return;
    images.enter();
    setQuery("");
    closeTransientUi();
    setRename(null);
    setNewFolder(null);
    setFillState(undefined);
  }, [imageView, images.enter, setQuery, closeTransientUi]);

  const selectView = useCallback(
    (next: ViewId) => {
      setView(next);
      if (next === "trash") setProductFilter(ALL_PRODUCTS);
      setCursor(0);
      closeTransientUi();
      setFillState(undefined);
    },
    [closeTransientUi],
  );

  selectViewRef.current = selectView;

  const switchWindowMode = useCallback(
    (mode: QuilletWindowMode) => {
      setWindowModeState(mode);
      setProductMenu(false);
      setRowMenuId("");
      desktopBridge()?.setWindowMode?.(mode);
      focusSearch(60);
    },
    [focusSearch],
  );

  const chooseProductFilter = useCallback((filter: string) => {
    setProductFilter(filter);
    setProductMenu(false);
    setCursor(0);
  }, []);

  const chooseSearchMethod = useCallback((english: boolean) => {
    setEnglishSearch(english);
    setCursor(0);
  }, []);

  const chooseSearchScope = useCallback((all: boolean) => {
    setSearchAllFolders(all);
    setCursor(0);
  }, []);

  // Editor -----------------------------------------------------------------------------
  const { open: openSession, close: closeSession, setDraft: updateEditorDraft } = editorSession;
  const openEditor = useCallback(
    (item?: VaultItem) => {
      editorTriggerRef.current = document.activeElement;
      const itemKind = item ? kindOf(item) : kind;
      const defaultFolder = folderOfView(view);
      openSession({
        ...(item ? { item } : {}),
        kind: itemKind,
        folders: data.folders[itemKind],
        ...(defaultFolder !== undefined ? { defaultFolder } : {}),
      });
    },
    [kind, view, data.folders, openSession],
  );

  const closeEditor = useCallback(() => {
    focusReturnPendingRef.current = true;
    closeSession();
  }, [closeSession]);

  // Focus returns once the editor has closed and no dialog keeps the shell inert.
  useEffect(() => {
    if (editorOpen || shellInert || !focusReturnPendingRef.current) return;
    focusReturnPendingRef.current = false;
    const trigger = editorTriggerRef.current;
    editorTriggerRef.current = null;
    if (trigger instanceof HTMLElement && trigger.isConnected) trigger.focus();
    else if (searchRef.current?.isConnected) searchRef.current.focus();
  }, [editorOpen, shellInert]);

  /** Saves the editor's payload; a failure throws back to the editor. */
  const saveEditorItem = useCallback(
    async (payload: EditorSavePayload) => {
      const editingId = editor?.draft.itemId ?? null;
      let created = false;
      await store.commitVault((current) => {
        const applied = applyEditorSave(current.items, payload, editingId, Date.now(), () =>
          crypto.randomUUID(),
        );
        created = applied.created;
        return { ...current, items: applied.items };
      });
      closeEditor();
      notify(savedToastText(created));
    },
    [editor, store, closeEditor, notify],
  );

  // Copy flows -------------------------------------------------------------------------
  const markCopied = useCallback((id: string) => {
    clearTimeout(copiedTimerRef.current);
    setCopiedId(id);
    copiedTimerRef.current = setTimeout(() => setCopiedId(""), COPIED_MS);
  }, []);

  /** Resolves true when the text reached the clipboard. */
  const copyAndMarkUsed = useCallback(
    async (item: VaultItem, text: string): Promise<boolean> => {
      try {
        await copyToClipboard(text);
      } catch {
        return false;
      }
      const now = Date.now();
      store
        .commitVaultLater((current) =>
          withItem(current, item.id, (entry) => markItemUsed(entry, now)),
        )
        .catch(() => notify(hubMessages.useMarkFailed, "error"));
      markCopied(item.id);
      desktopBridge()?.didCopy?.();
      return true;
    },
    [store, notify, markCopied],
  );

  const copyPlain = useCallback(
    async (item: VaultItem, language: "en" | "zh" = "en") => {
      const text = textForLanguage(item, language);
      if (text === "") return false;
      return copyAndMarkUsed(item, text);
    },
    [copyAndMarkUsed],
  );

  const selectRowOf = useCallback(
    (item: VaultItem) => {
      const index = visible.findIndex((entry) => entry.id === item.id);
      if (index >= 0 && expandedId !== item.id) selectRow(index);
    },
    [visible, expandedId, selectRow],
  );

  const fillAndCopy = useCallback(
    async (item: VaultItem, values?: NameMap<string>, justSet?: string) => {
      const state = fillStateFor(fillState, item, valueMemory);
      const decision = decideFillAndCopy({
        item,
        state,
        ...(values ? { values } : {}),
        ...(justSet !== undefined ? { justSet } : {}),
      });
      switch (decision.action) {
        case "nothing":
          return false;
        case "missing":
          selectRowOf(item);
          setFillState(decision.state);
          notify(decision.message, "ok", MISSING_MS);
          later(() => focusFirstEmptyPlaceholder(item.id), 60);
          return false;
        case "confirm":
          selectRowOf(item);
          setFillState(decision.state);
          notify(decision.message, "ok", CONFIRM_MS);
          return false;
        case "copy": {
          setFillState(decision.state);
          const copied = await copyAndMarkUsed(item, decision.text);
          if (copied) rememberFilled(decision.state.values);
          return copied;
        }
      }
    },
    [fillState, valueMemory, rememberFilled, selectRowOf, notify, later, copyAndMarkUsed],
  );

  const copyItem = useCallback(
    (item: VaultItem, language: "en" | "zh" = "en") => {
      const chinese = item.snippetMeta?.chineseText ?? "";
      if (kindOf(item) === "snippet" && (needsFill(item) || chinese.trim() !== "")) {
        return fillAndCopy(item);
      }
      return copyPlain(item, language);
    },
    [fillAndCopy, copyPlain],
  );

  const currentFillState = useCallback(
    (item: VaultItem) => fillStateFor(fillState, item, valueMemory),
    [fillState, valueMemory],
  );

  const setFillLanguage = useCallback(
    (item: VaultItem, language: "en" | "zh") => {
      setFillState({ ...currentFillState(item), language });
    },
    [currentFillState],
  );

  /** Typing in a placeholder input: the value is the user's own, so it is confirmed. */
  const typeFillValue = useCallback(
    (item: VaultItem, name: string, value: string) => {
      const state = currentFillState(item);
      setFillState({
        ...state,
        values: withEntry(state.values, name, value),
        remembered: state.remembered.filter((entry) => entry !== name),
      });
    },
    [currentFillState],
  );

  /** Picking a remembered or built-in value; copies at once when nothing is left blank. */
  const setFillValue = useCallback(
    (item: VaultItem, name: string, value: string) => {
      const state = currentFillState(item);
      const values = withEntry(state.values, name, value);
      const next = {
        ...state,
        values,
        remembered: state.remembered.filter((entry) => entry !== name),
      };
      setFillState(next);
      const names = placeholderNames(textForLanguage(item, next.language));
      const complete = names.every((entry) => (entryOf(values, entry) ?? "").trim() !== "");
      if (complete) {
        // The fill state of this render is stale; hand the new one over explicitly.
        const decision = decideFillAndCopy({ item, state: next, values, justSet: name });
        if (decision.action === "copy") {
          void copyAndMarkUsed(item, decision.text).then((copied) => {
            if (copied) rememberFilled(values);
          });
        } else if (decision.action === "confirm") {
          setFillState(decision.state);
          notify(decision.message, "ok", CONFIRM_MS);
        }
      } else {
        later(() => focusFirstEmptyPlaceholder(item.id, name), 40);
      }
    },
    [currentFillState, copyAndMarkUsed, rememberFilled, notify, later],
  );

  // Other item actions -----------------------------------------------------------------
  const togglePinned = useCallback(
    (item: VaultItem) => {
      store
        .commitVaultLater((current) =>
          withItem(current, item.id, (entry) => ({ ...entry, pinned: entry.pinned !== true })),
        )
        .catch(() => notify(hubMessages.pinFailed, "error", hubToastMs.failure));
    },
    [store, notify],
  );

  const moveItem = useCallback(
    async (item: VaultItem, folder: string) => {
      setRowMenuId("");
      try {
        await store.commitVault((current) => ({
          ...current,
          items: moveItems(current.items, [item.id], folder, Date.now()),
        }));
      } catch {
        notify(hubMessages.moveFailed, "error", hubToastMs.failure);
        return;
      }
      notify(movedText(folder), undefined, hubToastMs.move);
    },
    [store, notify],
  );

  const reorderOps = useReorderOps({ store, kind, notify });

  const showImported = () => {
    setKind("snippet");
    setView("all");
    setProductFilter(ALL_PRODUCTS);
    setQuery("");
  };

  const showItem = useCallback(
    (item: VaultItem) => {
      images.leave();
      setKind("snippet");
      setView("all");
      setProductFilter(ALL_PRODUCTS);
      setSearchAllFolders(true);
      setQueryState(item.label);
      setCursor(0);
    },
    [images.leave],
  );

  // Keys -------------------------------------------------------------------------------
  /** The search box's keys. Nothing acts while an input method composes. */
  const handleListKeys = useCallback(
    (event: ReactKeyboardEvent<HTMLInputElement>) => {
      if (isComposingKey(event) || (imageView && event.key !== "Escape")) return;
      if (accountArea.showLockScreen) return;
      switch (event.key) {
        case "ArrowDown":
          event.preventDefault();
          moveCursor((index) => Math.min(index + 1, Math.max(0, visible.length - 1)));
          return;
        case "ArrowUp":
          event.preventDefault();
          moveCursor((index) => Math.max(index - 1, 0));
          return;
        case "Enter": {
          const row = visible[selectedIndex];
          if (view === "trash" || (kind === "secret" && view === "all") || !row) return;
          event.preventDefault();
          // The mini window has no placeholder inputs: it copies the text as stored.
          void (windowMode === "mini" ? copyPlain(row) : copyItem(row));
          return;
        }
        case "Escape":
          setQuery("");
          event.currentTarget.blur();
          return;
      }
    },
    [
      accountArea.showLockScreen,
      imageView,
      moveCursor,
      visible,
      selectedIndex,
      view,
      kind,
      windowMode,
      copyItem,
      copyPlain,
      setQuery,
    ],
  );

  useHomeShortcuts(status === "loaded", {
    homeShortcutsEnabled,
    newFolderOpen: newFolder !== null,
    dialogOpen: shellInert,
    bulkMode,
    closeNewFolder: () => setNewFolder(null),
    leaveBulkMode,
    clearSearch: () => {
      setQuery("");
      setProductMenu(false);
      setRowMenuId("");
    },
    showAll: () => {
      setView("all");
      setQuery("");
    },
    searchBox: () => searchRef.current,
  });

  return {
    // state
    status,
    startupError,
    data,
    kind,
    imageView,
    images,
    view,
    query,
    searchAllFolders,
    englishSearch,
    productFilter,
    cursor,
    openCard,
    collapsingIds,
    editor,
    copiedId,
    rowMenuId,
    productMenu,
    undoOffer,
    fillState,
    valueMemory,
    pinnedValues,
    valuesCollapsed,
    windowMode,
    version,
    buildTime,
    toast,
    toastTone,
    bridgePresent: bridge !== undefined,
    // derived
    accountPage,
    accountArea,
    folders,
    folderColors,
    folderColorOf,
    folderCounts,
    liveItems,
    trashedItems,
    counts,
    visible,
    moveFlags,
    selectedIndex,
    expandedId,
    homeShortcutsEnabled,
    backgroundInert,
    shellInert,
    reorderBlock,
    // refs
    searchRef,
    // operations
    notify,
    setQuery,
    switchKind,
    enterImageView,
    selectView,
    switchWindowMode,
    chooseProductFilter,
    setProductMenu,
    chooseSearchMethod,
    chooseSearchScope,
    moveCursor,
    selectRow,
    collapseExpandedRow,
    openEditor,
    updateEditorDraft,
    closeEditor,
    saveEditorItem,
    copyItem,
    copyPlain,
    fillAndCopy,
    copyAndMarkUsed,
    currentFillState,
    setFillLanguage,
    typeFillValue,
    setFillValue,
    placeholderFocused,
    setPlaceholderFocused,
    togglePinnedValue: valueStore.togglePinnedValue,
    forgetValue: valueStore.forgetValue,
    reorderValue: valueStore.reorderValue,
    setValuesCollapsed: valueStore.setValuesCollapsed,
    ...trash,
    ...folderOps,
    togglePinned,
    moveItem,
    setRowMenuId,
    ...bulk,
    ...reorderOps,
    showItem,
    sheetImport,
    secureBackup,
    handleListKeys,
    ...settings,
    samples,
    focusSearch,
    later,
    setCursor,
    setOpenCard,
    isComposingKey,
  };
}

export type Hub = ReturnType<typeof useHub>;
