// The menu of a sidebar folder: rename, colour and delete.
import { createPortal } from "react-dom";
import type { Snippets } from "../../snippets";
import { folderPalette } from "../../vault/colors";
import { colorEntries, isLockedFolder } from "../../vault/folders";
import type { ItemKind, VaultData } from "../../vault/types";

export interface FolderMenuProps {
  kind: ItemKind;
  /** The colours the user chose, as the vault stores them. */
  folderColors: VaultData["folderColors"];
  folderOps: Snippets["folderOps"];
}

export function FolderMenu({ kind, folderColors, folderOps }: FolderMenuProps) {
  const menu = folderOps.folderMenu;
  if (!menu) return null;
  const { name } = menu;
  const locked = isLockedFolder(kind, name);
  const chosen = new Map(colorEntries(folderColors, kind)).get(name);
  const confirming = folderOps.deletePending === name;
  return createPortal(
    <>
      <div className="menu-scrim" onPointerDown={folderOps.closeFolderMenu} />
      <div
        className="folder-menu"
        role="menu"
        aria-label={"管理目录 " + name}
        style={{ top: menu.top, left: menu.left }}
      >
        <button
          type="button"
          role="menuitem"
          disabled={locked}
          title={locked ? "标准话术目录不能改名" : undefined}
          onClick={() => folderOps.startRename(name)}
        >
          重命名
        </button>
        <div className="menu-label">颜色</div>
        <div className="menu-swatches">
          {folderPalette.map((color) => (
            <button
              key={color}
              type="button"
              aria-label={color}
              aria-pressed={chosen === color.toLowerCase()}
              style={{ ["--swatch" as string]: color }}
              onClick={() => folderOps.setFolderColor(name, color)}
            />
          ))}
        </div>
        <button
          type="button"
          role="menuitem"
          onClick={() => folderOps.setFolderColor(name, undefined)}
        >
          恢复自动颜色
        </button>
        <hr className="menu-divider" />
        <button
          type="button"
          role="menuitem"
          className="danger"
          disabled={locked}
          title={locked ? "标准话术目录不能删除" : undefined}
          onClick={() =>
            confirming ? void folderOps.deleteFolder(name) : folderOps.setDeletePending(name)
          }
        >
          {confirming ? "确认删除" : "删除目录…"}
        </button>
      </div>
    </>,
    document.body,
  );
}
