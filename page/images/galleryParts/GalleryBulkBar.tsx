// The bar under the gallery while pictures are being selected.
import type { ImageMeta } from "../store/records";
import { allSelected, selectAllToggled } from "../galleryModel/model";

export interface GalleryBulkBarProps {
  selected: readonly string[];
  shown: readonly ImageMeta[];
  setSelection: (ids: string[]) => void;
  trashSelected: () => void;
  done: () => void;
}

export function GalleryBulkBar({
  selected,
  shown,
  setSelection,
  trashSelected,
  done,
}: GalleryBulkBarProps) {
  return (
    <div className="bulk-bar">
      <span>{"已选 " + selected.length + " 张"}</span>
      <button type="button" onClick={() => setSelection(selectAllToggled(selected, shown))}>
        {allSelected(selected, shown) ? "全不选" : "全选"}
      </button>
      <button
        type="button"
        className="danger"
        disabled={selected.length === 0}
        onClick={trashSelected}
      >
        删除
      </button>
      <button type="button" onClick={done}>
        完成
      </button>
    </div>
  );
}
