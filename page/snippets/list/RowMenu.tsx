// The "more" menu of an expanded row: move to another folder, or to the trash.
import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { kindOf, type VaultItem } from "../../vault/types";
import { AnchoredPopup, popupAnchorOf } from "../../ui/components/AnchoredPopup";
import { DropdownMenu } from "../../ui/components/DropdownMenu";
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

export interface MenuPlacement {
  upwards: boolean;
  maxHeight: number;
}

/** Open upwards when the menu does not fit below and there is more room above. */
export function placeRowMenu(
  menuHeight: number,
  button: { top: number; bottom: number },
  windowHeight: number,
): MenuPlacement {
  const below = windowHeight - button.bottom - 12;
  const above = button.top - 12;
  const upwards = menuHeight > below && above > below;
  return { upwards, maxHeight: Math.max(120, Math.floor(upwards ? above : below)) };
}

export function RowMenu({ item, title, folders, onMove, onTrash }: RowMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      const menu = menuRef.current;
      const button = popupAnchorOf(menu)?.querySelector(".row-menu-button");
      if (!menu || !button) return;
      setPlacement(
        placeRowMenu(menu.offsetHeight, button.getBoundingClientRect(), window.innerHeight),
      );
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  const choices = moveChoices(item, folders);
  const style: CSSProperties = placement
    ? { maxHeight: placement.maxHeight, overflowY: "auto" }
    : {};
  // 6 px off the button, its right edge lined up with the button's.
  const side = placement?.upwards ? "above" : "below";
  return (
    <AnchoredPopup placement={{ side, align: "end", gap: 6 }}>
      <DropdownMenu
        ref={menuRef}
        label={"更多操作 " + title}
        className="row-menu"
        origin={placement?.upwards ? "bottom right" : "top right"}
        style={style}
      >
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
      </DropdownMenu>
    </AnchoredPopup>
  );
}
