// One picture of the grid.
import type { ImageMeta } from "../store/records";
import { CopyButton, PinButton, SelectBox, ThumbPicture, TrashActions } from "./itemControls";
import type { GalleryItemView } from "./itemView";
import { tileClassName } from "../galleryModel/model";

export function ImageTile({ image, view }: { image: ImageMeta; view: GalleryItemView }) {
  const { compact, bulk } = view;
  const copied = view.copiedId === image.id;
  return (
    <div
      className={tileClassName({
        expanded: view.expandedId === image.id && !compact,
        copied,
        checked: view.selected.includes(image.id),
      })}
      data-image-id={image.id}
      ref={(node) => view.itemRef(image.id, node)}
    >
      <button
        type="button"
        className="image-tile-thumb"
        aria-label={(compact ? "复制 " : "") + image.title}
        aria-expanded={compact || bulk ? undefined : view.expandedId === image.id}
        onClick={() => view.activate(image)}
      >
        <ThumbPicture image={image} view={view} />
      </button>
      <SelectBox image={image} view={view} />
      {!bulk && <PinButton image={image} view={view} />}
      {!bulk && <CopyButton image={image} view={view} />}
      <span className="image-tile-title" title={image.title}>
        {compact && copied ? "已复制" : image.title}
      </span>
      <TrashActions image={image} view={view} />
    </div>
  );
}
