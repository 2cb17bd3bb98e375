// One picture of the list, with its detail card under it while expanded.
import type { ReactNode } from "react";
import { imageFacts } from "../galleryModel/gallery";
import type { ImageMeta } from "../store/records";
import { CopyButton, PinButton, SelectBox, ThumbPicture, TrashActions } from "./itemControls";
import type { GalleryItemView } from "./itemView";
import { rowClassName } from "../galleryModel/model";

export interface ImageRowProps {
  image: ImageMeta;
  view: GalleryItemView;
  /** The detail card, when this row is the expanded one. */
  detail: ReactNode;
}

export function ImageRow({ image, view, detail }: ImageRowProps) {
  const { bulk, inTrash } = view;
  return (
    <article
      className={rowClassName({
        inTrash,
        expanded: view.expandedId === image.id,
        copied: view.copiedId === image.id,
        pinned: image.pinned === true,
      })}
      data-image-id={image.id}
      ref={(node) => view.itemRef(image.id, node)}
    >
      <div className="row-line">
        <SelectBox image={image} view={view} />
        <button
          type="button"
          className="row-main"
          aria-label={image.title}
          aria-expanded={bulk || inTrash ? undefined : view.expandedId === image.id}
          onClick={() => view.activate(image)}
        >
          <span className="image-tile-thumb">
            <ThumbPicture image={image} view={view} />
          </span>
          <span className="row-copy">
            <span className="row-title">{image.title}</span>
            <span className="row-folder">{imageFacts(image)}</span>
          </span>
        </button>
        {!bulk && <PinButton image={image} view={view} />}
        {!bulk && <CopyButton image={image} view={view} />}
        <TrashActions image={image} view={view} />
      </div>
      {detail}
    </article>
  );
}
