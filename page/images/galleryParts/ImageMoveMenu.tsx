// The move menu of a picture: every other folder, then "未分类" when the picture is filed.
import { AnchoredPopup } from "../../ui/components/AnchoredPopup";
import { FolderMenuItem } from "../../ui/components/FolderMenuItem";
import { useDismiss } from "../../ui/useDismiss";
import { autoFolderColors, neutralFolderColor } from "../../vault/colors";
import type { ImageFolder } from "../store/records";

export interface ImageMoveMenuProps {
  folders: readonly ImageFolder[];
  current: string | undefined;
  /** Opens above its button when there is too little room below. */
  upwards: boolean;
  onMove: (folder: string | undefined) => void;
  onClose: () => void;
}

/**
 * Upwards when the room below (down to `viewBottom`, where the menu would be cut off) is short
 * of the menu's height and there is more above.
 */
export function moveMenuOpensUp(button: DOMRect, viewBottom: number, folders: number): boolean {
  const needed = Math.min(260, 30 * (folders + 2) + 16) + 8;
  const below = viewBottom - button.bottom;
  return below < needed && button.top > below;
}

export function imageFolderColor(folders: readonly ImageFolder[], name: string | undefined) {
  const folder = folders.find((entry) => entry.name === name);
  if (!folder) return neutralFolderColor;
  return folder.color ?? autoFolderColors(folders.map((entry) => entry.name)).get(folder.name)!;
}

export function ImageMoveMenu({ folders, current, upwards, onMove, onClose }: ImageMoveMenuProps) {
  const ref = useDismiss<HTMLDivElement>(true, onClose);
  const targets = folders.filter((folder) => folder.name !== current);
  const filed = current !== undefined && folders.some((folder) => folder.name === current);
  return (
    <AnchoredPopup placement={{ side: upwards ? "above" : "below", align: "start", gap: 4 }}>
      <div ref={ref} className="dropdown image-move-menu" role="menu" aria-label="移动到">
        <div className="menu-label">移动到</div>
        {targets.map((folder) => (
          <FolderMenuItem
            key={folder.name}
            label={folder.name}
            color={imageFolderColor(folders, folder.name)}
            onPick={() => onMove(folder.name)}
          />
        ))}
        {filed && (
          <button type="button" role="menuitem" onClick={() => onMove(undefined)}>
            未分类
          </button>
        )}
        {folders.length === 0 && !filed && (
          <p className="menu-note">还没有目录，先在左边新建一个</p>
        )}
      </div>
    </AnchoredPopup>
  );
}
