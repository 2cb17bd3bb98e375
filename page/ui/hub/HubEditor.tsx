// The inline editor over the hub's working copy.
import { ItemEditor } from "../editor";
import { productGroupsOf } from "../../import";
import type { Hub } from "./useHub";

export function HubEditor({ hub }: { hub: Hub }) {
  const session = hub.editor;
  if (!session) return null;
  return (
    <ItemEditor
      sessionId={session.id}
      draft={session.draft}
      setDraft={hub.updateEditorDraft}
      {...(session.item ? { item: session.item } : {})}
      folders={hub.data.folders[session.draft.kind]}
      productGroupsOf={productGroupsOf}
      onSave={hub.saveEditorItem}
      onCancel={hub.closeEditor}
      onTrash={(item) => {
        hub.closeEditor();
        void hub.trashWithUndo(item);
      }}
    />
  );
}
