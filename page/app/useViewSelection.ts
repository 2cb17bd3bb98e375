// The view on show, and its choice as the sidebar makes it. A choice is a fresh entry even when
// it names the view already shown, so the list that follows it starts over each time; moves
// that only put another view on show (a renamed folder, leaving the trash) go through setView.
import { useCallback, useState } from "react";
import type { ViewEntry } from "../snippets";
import type { ViewId } from "../vault/types";

export function useViewSelection() {
  const [view, setView] = useState<ViewId>("all");
  const [viewEntry, setViewEntry] = useState<ViewEntry | null>(null);
  const selectView = useCallback((next: ViewId) => {
    setView(next);
    setViewEntry({ view: next });
  }, []);
  return { view, setView, viewEntry, selectView };
}
