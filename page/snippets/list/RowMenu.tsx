// The "more" menu of an expanded row: move to another folder, or to the trash.
import { kindOf, type VaultItem } from "../../vault/types";
import { AnchoredMenu } from "../../ui/components/AnchoredMenu";
import { FolderMenuItem } from "../../ui/components/FolderMenuItem";

export interface FolderChoice {
  /** Empty for "未分类". */
  name: string;
  color: string;
}

export interface RowMenuProps {
  item: VaultItem;
  title: string;
  folders: readonly FolderChoice[];
  onMove: (folder: string) => void;
  onTrash: () => void;
}

/** Folders offered to the item: every other folder; for notes also "未分类" unless unfiled. */
export function moveChoices(item: VaultItem, folders: readonly FolderChoice[]): FolderChoice[] {
  const own = (item.folder ?? "").trim();
  const others = folders.filter((folder) => folder.name !== "" && folder.name !== own);
  if (kindOf(item) === "secret" && own !== "") {
    const unfiled = folders.find((folder) => folder.name === "");
    others.push(unfiled ?? { name: "", color: "" });
  }
  return others;
}

export function RowMenu({ item, title, folders, onMove, onTrash }: RowMenuProps) {
  const choices = moveChoices(item, folders);
  return (
    <AnchoredMenu label={"更多操作 " + title} className="row-menu">
      {choices.length > 0 && (
        <>
          <span className="menu-label">移动到</span>
          {choices.map((folder) => (
            <FolderMenuItem
              key={folder.name}
              label={folder.name === "" ? "未分类" : folder.name}
              color={folder.color}
              onPick={() => onMove(folder.name)}
            />
          ))}
          <hr className="menu-divider" />
        </>
      )}
      <button type="button" role="menuitem" className="danger" onClick={onTrash}>
        移到回收站
      </button>
    </AnchoredMenu>
  );
}
