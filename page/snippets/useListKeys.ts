// The search box's keys over the list. Nothing acts while an input method composes.
import { useCallback, type KeyboardEvent as ReactKeyboardEvent } from "react";
import type { QuilletWindowMode } from "../bridge/desktop";
import { isComposingKey } from "../ui/keys";
import type { ItemKind, ViewId } from "../vault/types";
import type { Snippets } from "./useSnippets";

export interface ListKeyContext {
  kind: ItemKind;
  view: ViewId;
  windowMode: QuilletWindowMode;
  /** The pictures take the keys but Escape. */
  imageView: boolean;
  /** The account lock screen takes them all. */
  locked: boolean;
}

export function useListKeys(snippets: Snippets, context: ListKeyContext) {
  const { kind, view, windowMode, imageView, locked } = context;
  const { moveCursor, visible, selectedIndex, setQuery } = snippets;
  const { copyItem, copyPlain } = snippets.copy;
  return useCallback(
    (event: ReactKeyboardEvent<HTMLInputElement>) => {
      if (isComposingKey(event) || (imageView && event.key !== "Escape")) return;
      if (locked) return;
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
      locked,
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
}
