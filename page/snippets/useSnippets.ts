// The snippet browser: what the list shows (search, product filter, folders of the kind), the
// cursor and the expanded row, and every list operation (fill and copy, value memory, folders,
// trash, reorder, bulk). The kind and the view are the window's; this hook follows them.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch } from "react";
import type { SetStateAction } from "react";
import type { QuilletWindowMode } from "../bridge/desktop";
import { prefersReducedMotion } from "../ui/motion";
import { autoFolderColors, neutralFolderColor } from "../vault/colors";
import { colorEntries } from "../vault/folders";
import { moveAvailability } from "../vault/ordering";
import type { ToastSink } from "../vault/pipeline";
import { countByFolder } from "../vault/search/search";
import { moveItems } from "../vault/trash";
import type { ItemKind, VaultData, VaultItem, ViewId } from "../vault/types";
import { ALL_PRODUCTS, itemsOfKind, viewCounts } from "../vault/views";
import type { VaultStore } from "../vault/vaultStore";
import { scrollRowIntoView } from "./dom";
import { COLLAPSE_MS, hubMessages, hubToastMs, movedText } from "./messages";
import { readOpenCard, writeOpenCard } from "./openCard";
import type { FillState } from "./placeholders/fill";
import { useBulkSelection } from "./useBulkSelection";
import { useFillCopy, withItem } from "./useFillCopy";
import { useFolderOps } from "./useFolderOps";
import { useReorderOps } from "./useReorderOps";
import { useSearchPreparation } from "./useSearchPreparation";
import { useTrashActions } from "./useTrashActions";
import type { useUndoOffer } from "./useUndoOffer";
import { useValueMemory } from "./useValueMemory";
import { useVisibleItems } from "./useVisibleItems";
import {
  collapsedKeyOf,
  expandedRowId,
  isBlankQuery,
  selectedIndexOf,
  visibleItems,
} from "./visible";

type Timer = ReturnType<typeof setTimeout>;

/** One choice of a view in the sidebar: a new object each time, the same view or not. */
export interface ViewEntry {
  view: ViewId;
}

export interface SnippetDependencies {
  store: VaultStore;
  data: VaultData;
  kind: ItemKind;
  view: ViewId;
  setView: Dispatch<SetStateAction<ViewId>>;
  /** The last view the sidebar chose; the list starts over on each new one. */
  viewEntry: ViewEntry | null;
  /** Shows a view the way the sidebar does. */
  showView: (view: ViewId) => void;
  notify: ToastSink;
  clearToast: () => void;
  undo: ReturnType<typeof useUndoOffer>;
  later: (action: () => void, ms: number) => void;
  loaded: boolean;
  windowMode: QuilletWindowMode;
}

export function useSnippets(deps: SnippetDependencies) {
  const { store, data, kind, view, setView, viewEntry, showView, notify, clearToast } = deps;
  const { undo, later, loaded, windowMode } = deps;
  const [query, setQueryState] = useState("");
  const [searchAllFolders, setSearchAllFolders] = useState(false);
  const [englishSearch, setEnglishSearch] = useState(false);
  const [productFilter, setProductFilter] = useState(ALL_PRODUCTS);
  const [cursor, setCursor] = useState(0);
  const [openCard, setOpenCardState] = useState(readOpenCard);
  const [collapsedKey, setCollapsedKey] = useState("");
  const [collapsingIds, setCollapsingIds] = useState<string[]>([]);
  const [rowMenuId, setRowMenuId] = useState("");
  const [productMenu, setProductMenu] = useState(false);
  const [fillState, setFillState] = useState<FillState | undefined>(undefined);
  const [placeholderFocused, setPlaceholderFocused] = useState(false);
  const collapseTimersRef = useRef(new Map<string, Timer>());

  // Set with a cursor move that must leave the list where it is; every commit clears it.
  const holdScrollRef = useRef(false);
  // Raised to scroll the selected row into view again, where it stands or not.
  const [revealCount, setRevealCount] = useState(0);

  const valueStore = useValueMemory(notify);
  const { valueMemory, rememberFilled } = valueStore;
  // After a trash, an undo, a restore or a purge: the cursor goes to the top, the list stays.
  const resetCursor = useCallback(() => {
    holdScrollRef.current = true;
    setCursor(0);
  }, []);
  const trash = useTrashActions({ store, notify, clearToast, ...undo, resetCursor });
  const { trashWithUndo } = trash;
  const folderOps = useFolderOps({ store, kind, notify, showView, setView });
  const { setNewFolder, setRename, setFolderMenu, setDeletePending } = folderOps;
  const reorderOps = useReorderOps({ store, kind, notify });

  // What the list shows ----------------------------------------------------------------------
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
  useSearchPreparation(data.items);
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

  useEffect(() => {
    const collapseTimers = collapseTimersRef.current;
    return () => {
      for (const timer of collapseTimers.values()) clearTimeout(timer);
    };
  }, []);

  // The selected row comes into view when the selection moves or the list is shown anew. A
  // change of the items alone that moves it (a row pinned or added above it, a save landing late)
  // leaves the list where it is: the user may be working on another row by then.
  const selectedIndexRef = useRef(selectedIndex);
  selectedIndexRef.current = selectedIndex;
  // The index the last render showed: a search or filter brings the selected row along only
  // where it moves it, so one that leaves it where it stood keeps the list's place.
  const shownIndexRef = useRef(selectedIndex);
  useEffect(() => {
    if (loaded && !holdScrollRef.current) scrollRowIntoView(selectedIndexRef.current);
  }, [loaded, cursor, openCard, windowMode, view, kind, revealCount]);
  useEffect(() => {
    if (!loaded || holdScrollRef.current) return;
    if (selectedIndexRef.current !== shownIndexRef.current) {
      scrollRowIntoView(selectedIndexRef.current);
    }
  }, [loaded, query, searchAllFolders, englishSearch, productFilter]);
  useEffect(() => {
    shownIndexRef.current = selectedIndex;
  });
  useEffect(() => {
    holdScrollRef.current = false;
  });

  // Search ----------------------------------------------------------------------------------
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

  /** The search and filter a reload or a restart hands back. */
  const restoreSearch = useCallback((restored: { productFilter: string; query: string }) => {
    setProductFilter(restored.productFilter);
    setQueryState(restored.query);
  }, []);

  /** No search and no product filter: every item of the view. */
  const clearFilters = useCallback(() => {
    setProductFilter(ALL_PRODUCTS);
    setQuery("");
  }, [setQuery]);

  /** Finds the item wherever it is filed, as a search for its label. */
  const searchFor = useCallback((item: VaultItem) => {
    setProductFilter(ALL_PRODUCTS);
    setSearchAllFolders(true);
    setQueryState(item.label);
    setCursor(0);
  }, []);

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

  const selectRowOf = useCallback(
    (item: VaultItem) => {
      const index = visible.findIndex((entry) => entry.id === item.id);
      if (index >= 0 && expandedId !== item.id) selectRow(index);
    },
    [visible, expandedId, selectRow],
  );

  const copy = useFillCopy({
    store,
    notify,
    fillState,
    setFillState,
    valueMemory,
    rememberFilled,
    selectRowOf,
    later,
  });

  /**
   * Selects the item, unexpanded, in the list of every snippet with no search or filter (what an
   * import shows), and scrolls it into view.
   */
  const revealInAllSnippets = useCallback(
    (id: string) => {
      const shown = visibleItems({
        items: store.currentVault().items,
        kind: "snippet",
        view: "all",
        query: "",
        searchAllFolders: false,
        englishSearch: false,
        productFilter: ALL_PRODUCTS,
      });
      const index = shown.findIndex((item) => item.id === id);
      if (index < 0) return;
      if (expandedId !== "") startCollapse(expandedId);
      setOpenCard("");
      setCursor(index);
      setRevealCount((count) => count + 1);
    },
    [store, expandedId, startCollapse, setOpenCard],
  );

  // Leaving what the list showed ------------------------------------------------------------
  const closeTransientUi = useCallback(() => {
    setRowMenuId("");
    setFolderMenu(null);
    setDeletePending("");
    leaveBulkMode();
  }, [leaveBulkMode, setFolderMenu, setDeletePending]);

  const closeMenus = useCallback(() => {
    setProductMenu(false);
    setRowMenuId("");
  }, []);

  /** A new kind or the pictures: the list starts over, its search and forms closed. */
  const startOver = useCallback(
    (allProducts: boolean) => {
      if (allProducts) setProductFilter(ALL_PRODUCTS);
      setQuery("");
      setCursor(0);
      closeTransientUi();
      setRename(null);
      setNewFolder(null);
      setFillState(undefined);
    },
    [setQuery, closeTransientUi, setRename, setNewFolder],
  );

  // The sidebar chose a view: the list starts over in the same render as the view changes, as
  // React adjusts state on a changed prop, so no frame shows the old cursor in the new view.
  const [enteredView, setEnteredView] = useState(viewEntry);
  if (enteredView !== viewEntry) {
    setEnteredView(viewEntry);
    if (viewEntry?.view === "trash") setProductFilter(ALL_PRODUCTS);
    setCursor(0);
    closeTransientUi();
    setFillState(undefined);
  }

  // Other item actions -----------------------------------------------------------------------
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

  return {
    query,
    searchAllFolders,
    englishSearch,
    productFilter,
    cursor,
    openCard,
    collapsingIds,
    rowMenuId,
    productMenu,
    fillState,
    placeholderFocused,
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
    setQuery,
    chooseProductFilter,
    setProductMenu,
    chooseSearchMethod,
    chooseSearchScope,
    restoreSearch,
    clearFilters,
    searchFor,
    moveCursor,
    selectRow,
    collapseExpandedRow,
    revealInAllSnippets,
    setCursor,
    setOpenCard,
    setPlaceholderFocused,
    closeTransientUi,
    closeMenus,
    startOver,
    togglePinned,
    moveItem,
    setRowMenuId,
    copy,
    values: valueStore,
    trash,
    folderOps,
    bulk,
    reorder: reorderOps,
  };
}

export type Snippets = ReturnType<typeof useSnippets>;
