// The gallery as the hub places it in either window mode.
import { lazy, Suspense } from "react";
import { PictureRestoreOffer } from "../backup";
import type { ImageView } from "../images";
import type { ToastSink } from "../vault/pipeline";

// The gallery loads when the picture view first opens, not with the start.
const ImageGallery = lazy(() =>
  import("../images/gallery/ImageGallery").then((m) => ({ default: m.ImageGallery })),
);

export interface HubGalleryProps {
  images: ImageView;
  query: string;
  mini: boolean;
  paused: boolean;
  notify: ToastSink;
}

export function HubGallery({ images, query, mini, paused, notify }: HubGalleryProps) {
  const retry = images.library.retry;
  const gallery = (
    <Suspense fallback={null}>
      <ImageGallery
        library={images.library}
        query={query}
        compact={mini}
        layout={images.layout}
        paused={paused}
        selecting={images.selecting}
        setSelecting={images.setSelecting}
        notify={notify}
        onTrashed={images.onTrashed}
        onCounts={images.onCounts}
        commands={images.commands}
        repairPictures={
          <PictureRestoreOffer deviceKey={images.deviceKey} onRestored={() => void retry()} />
        }
      />
    </Suspense>
  );
  // The full window's list frame holds the gallery; the mini window has none of its own.
  return mini ? <div className="mini-gallery">{gallery}</div> : gallery;
}
