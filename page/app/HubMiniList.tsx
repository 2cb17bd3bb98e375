// The mini window's list, wired to the hub.
import { MiniList } from "../snippets/list/MiniList";
import type { Hub } from "./useHub";

export function HubMiniList({ hub }: { hub: Hub }) {
  return (
    <MiniList
      key={"mini|" + hub.kind + "|" + hub.view}
      kind={hub.kind}
      view={hub.view}
      items={hub.visible}
      query={hub.query}
      searchAllFolders={hub.searchAllFolders}
      liveCount={hub.liveItems.length}
      selectedIndex={hub.selectedIndex}
      copiedId={hub.copiedId === "" ? null : hub.copiedId}
      folderColor={(folder) => hub.folderColorOf(folder)}
      onPress={(item, index) => {
        hub.moveCursor(() => index);
        void hub.copyPlain(item);
      }}
    />
  );
}
