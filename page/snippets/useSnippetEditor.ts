// The inline editor's session on the list: opening it for an item or a new one, saving, and
// handing the focus back once it has closed.
import { useCallback, useEffect, useRef, type RefObject } from "react";
import type { ToastSink } from "../vault/pipeline";
import { kindOf, type ItemKind, type VaultData, type VaultItem, type ViewId } from "../vault/types";
import { folderOfView } from "../vault/views";
import type { VaultStore } from "../vault/vaultStore";
import { applyEditorSave, savedToastText, type EditorSavePayload } from "./editor/model/save";
import { useEditorSession } from "./editor/useEditorSession";

export interface SnippetEditorDependencies {
  store: VaultStore;
  notify: ToastSink;
  kind: ItemKind;
  view: ViewId;
  folders: VaultData["folders"];
  /** While a dialog keeps the window inert, the focus waits for it to close. */
  shellInert: boolean;
  searchRef: RefObject<HTMLInputElement | null>;
}

export function useSnippetEditor(deps: SnippetEditorDependencies) {
  const { store, notify, kind, view, folders, shellInert, searchRef } = deps;
  const editorSession = useEditorSession();
  const session = editorSession.session;
  const editorOpen = session !== null;
  const editorTriggerRef = useRef<Element | null>(null);
  const focusReturnPendingRef = useRef(false);

  const { open: openSession, close: closeSession, setDraft: updateEditorDraft } = editorSession;
  const openEditor = useCallback(
    (item?: VaultItem) => {
      editorTriggerRef.current = document.activeElement;
      const itemKind = item ? kindOf(item) : kind;
      const defaultFolder = folderOfView(view);
      openSession({
        ...(item ? { item } : {}),
        kind: itemKind,
        folders: folders[itemKind],
        ...(defaultFolder !== undefined ? { defaultFolder } : {}),
      });
    },
    [kind, view, folders, openSession],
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
  }, [editorOpen, shellInert, searchRef]);

  /** Saves the editor's payload; a failure throws back to the editor. */
  const saveEditorItem = useCallback(
    async (payload: EditorSavePayload) => {
      const editingId = session?.draft.itemId ?? null;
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
    [session, store, closeEditor, notify],
  );

  return { session, editorOpen, openEditor, updateEditorDraft, closeEditor, saveEditorItem };
}

export type SnippetEditor = ReturnType<typeof useSnippetEditor>;
