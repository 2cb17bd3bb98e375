// The inline editor over the hub's working copy.
import { ItemEditor, type AiAction } from "../snippets";
import type { SnippetEditor } from "../snippets/useSnippetEditor";
import { productGroupsOf } from "../import";
import type { VaultData, VaultItem } from "../vault/types";

// The AI client loads on first use.
const runAi = async (action: AiAction, text: string) =>
  (await import("../ai/runAi")).runAi(action, text);

export interface HubEditorProps {
  editor: SnippetEditor;
  folders: VaultData["folders"];
  trashWithUndo: (item: VaultItem) => unknown;
}

export function HubEditor({ editor, folders, trashWithUndo }: HubEditorProps) {
  const session = editor.session;
  if (!session) return null;
  return (
    <ItemEditor
      sessionId={session.id}
      draft={session.draft}
      setDraft={editor.updateEditorDraft}
      {...(session.item ? { item: session.item } : {})}
      folders={folders[session.draft.kind]}
      productGroupsOf={productGroupsOf}
      onSave={editor.saveEditorItem}
      onCancel={editor.closeEditor}
      runAi={runAi}
      onTrash={(item) => {
        editor.closeEditor();
        void trashWithUndo(item);
      }}
    />
  );
}
