// Moving about the window: the kind, the pictures and the window mode, and showing an item or
// what an import brought in. Each starts the list over as the move asks; the sidebar's choice
// of a view is useViewSelection's.
import { useCallback, type Dispatch, type RefObject, type SetStateAction } from "react";
import { desktopBridge, type QuilletWindowMode } from "../bridge/desktop";
import type { ImageView } from "../images";
import type { Snippets } from "../snippets";
import type { ItemKind, VaultItem, ViewId } from "../vault/types";

export interface NavigationDependencies {
  kind: ItemKind;
  imageView: boolean;
  images: Pick<ImageView, "enter" | "leave">;
  snippets: Snippets;
  setKind: Dispatch<SetStateAction<ItemKind>>;
  setView: Dispatch<SetStateAction<ViewId>>;
  setWindowModeState: Dispatch<SetStateAction<QuilletWindowMode>>;
  later: (action: () => void, ms: number) => void;
  searchRef: RefObject<HTMLInputElement | null>;
}

export function useNavigation(deps: NavigationDependencies) {
  const { kind, imageView, images, snippets, setKind, setView, setWindowModeState } = deps;
  const { later, searchRef } = deps;
  const focusSearch = useCallback(
    (ms: number) => later(() => searchRef.current?.focus(), ms),
    [later, searchRef],
  );
  const { startOver, clearFilters, searchFor, closeMenus, revealInAllSnippets } = snippets;
  const { enter: enterImages, leave: leaveImages } = images;

  const switchKind = useCallback(
    (next: ItemKind) => {
      if (next === kind && !imageView) return;
      leaveImages();
      setKind(next);
      setView("all");
      startOver(true);
    },
    [kind, imageView, leaveImages, setKind, setView, startOver],
  );

  const enterImageView = useCallback(() => {
    if (imageView) return;
    enterImages();
    startOver(false);
  }, [imageView, enterImages, startOver]);

  const switchWindowMode = useCallback(
    (mode: QuilletWindowMode) => {
      setWindowModeState(mode);
      closeMenus();
      desktopBridge()?.setWindowMode?.(mode);
      focusSearch(60);
    },
    [setWindowModeState, closeMenus, focusSearch],
  );

  /** Every snippet, unfiltered, with the first imported one selected and in view. */
  const showImported = (firstId: string) => {
    leaveImages();
    setKind("snippet");
    setView("all");
    clearFilters();
    revealInAllSnippets(firstId);
  };

  const showItem = useCallback(
    (item: VaultItem) => {
      leaveImages();
      setKind("snippet");
      setView("all");
      searchFor(item);
    },
    [leaveImages, setKind, setView, searchFor],
  );

  return { switchKind, enterImageView, switchWindowMode, showImported, showItem };
}
