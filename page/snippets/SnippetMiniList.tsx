// The mini window's list over the snippet browser.
import type { ItemKind, ViewId } from "../vault/types";
import { MiniList } from "./list/MiniList";
import type { Snippets } from "./useSnippets";

export interface SnippetMiniListProps {
  snippets: Snippets;
  kind: ItemKind;
  view: ViewId;
}

export function SnippetMiniList({ snippets, kind, view }: SnippetMiniListProps) {
  return (
    <MiniList
      key={"mini|" + kind + "|" + view}
      kind={kind}
      view={view}
      items={snippets.visible}
      query={snippets.query}
      searchAllFolders={snippets.searchAllFolders}
      liveCount={snippets.liveItems.length}
      selectedIndex={snippets.selectedIndex}
      copiedId={snippets.copy.copiedId === "" ? null : snippets.copy.copiedId}
      folderColor={(folder) => snippets.folderColorOf(folder)}
      onPress={(item, index) => {
        snippets.moveCursor(() => index);
        void snippets.copy.copyPlain(item);
      }}
    />
  );
}
