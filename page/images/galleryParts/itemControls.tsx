// The small controls a tile and a row share: thumbnail, pin, copy, checkbox and trash actions.
import { CopyIcon } from "../../ui/components";
import { Icon } from "../../ui/icons/Icon";
import type { ImageMeta } from "../store/records";
import type { GalleryItemView } from "./itemView";

interface ItemProps {
  image: ImageMeta;
  view: GalleryItemView;
}

export function ThumbPicture({ image, view }: ItemProps) {
  const url = view.thumbUrl(image.id);
  return url ? <img className="image-tile-pic" src={url} alt="" draggable={false} /> : null;
}

export function PinButton({ image, view }: ItemProps) {
  if (view.compact || view.inTrash) return null;
  const label = image.pinned ? "取消收藏" : "收藏";
  return (
    <button
      type="button"
      className="image-tile-pin"
      aria-pressed={image.pinned === true}
      aria-label={label}
      title={label}
      onClick={() => view.togglePinned(image)}
    >
      <Icon name="starFine" filled={image.pinned === true} />
    </button>
  );
}

export function CopyButton({ image, view }: ItemProps) {
  if (view.inTrash) return null;
  return (
    <button
      type="button"
      className="image-tile-copy"
      aria-label={"复制图片 " + image.title}
      title="复制"
      onClick={() => view.copy(image)}
    >
      <CopyIcon copied={view.copiedId === image.id} />
    </button>
  );
}

export function SelectBox({ image, view }: ItemProps) {
  if (!view.bulk) return null;
  return (
    <input
      type="checkbox"
      className="row-check"
      aria-label={"选择 " + image.title}
      checked={view.selected.includes(image.id)}
      onChange={() => view.toggleSelected(image)}
    />
  );
}

export function TrashActions({ image, view }: ItemProps) {
  if (!view.inTrash) return null;
  return (
    <div className="row-actions">
      <button type="button" onClick={() => view.restore(image)}>
        恢复
      </button>
      <button type="button" className="danger" onClick={() => view.requestDelete(image)}>
        永久删除
      </button>
    </div>
  );
}
