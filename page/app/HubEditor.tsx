// The inline editor over the hub's working copy.
import { ItemEditor, type AiAction } from "../snippets";
import { productGroupsOf } from "../import";
import type { Hub } from "./useHub";

// The AI client loads on first use.
const runAi = async (action: AiAction, text: string) =>
  (await import("../ai/runAi")).runAi(action, text);

export function HubEditor({ hub }: { hub: Hub }) {
  const session = hub.editor.session;
  if (!session) return null;
  return (
    <ItemEditor
      sessionId={session.id}
      draft={session.draft}
      setDraft={hub.editor.updateEditorDraft}
      {...(session.item ? { item: session.item } : {})}
      folders={hub.data.folders[session.draft.kind]}
      productGroupsOf={productGroupsOf}
      onSave={hub.editor.saveEditorItem}
      onCancel={hub.editor.closeEditor}
      runAi={runAi}
      onTrash={(item) => {
        hub.editor.closeEditor();
        void hub.snippets.trash.trashWithUndo(item);
      }}
    />
  );
}
