// The open editor's working copy, held by the hub so that it survives the
// editor row being re-mounted (mode, view or query changes re-key the list).
import { useCallback, useState } from "react";
import type { VaultItem } from "../../vault/types";
import { createEditorDraft, type EditorDraft, type EditorOpening } from "./model";

export interface EditorSession {
  /** Distinct for every opening. */
  id: number;
  /** The edited item as it was when the editor opened; absent for a new item. */
  item?: VaultItem;
  draft: EditorDraft;
}

export type DraftUpdate = (update: (draft: EditorDraft) => EditorDraft) => void;

let nextSessionId = 1;

export function useEditorSession() {
  const [session, setSession] = useState<EditorSession | null>(null);
  const open = useCallback((opening: EditorOpening) => {
    setSession({ id: nextSessionId++, item: opening.item, draft: createEditorDraft(opening) });
  }, []);
  const close = useCallback(() => setSession(null), []);
  const setDraft: DraftUpdate = useCallback((update) => {
    setSession((current) => (current ? { ...current, draft: update(current.draft) } : current));
  }, []);
  return { session, open, close, setDraft };
}
