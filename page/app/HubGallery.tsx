// The gallery as the hub places it in either window mode.
import { lazy, Suspense } from "react";
import type { Hub } from "./useHub";

// The gallery loads when the picture view first opens, not with the start.
const ImageGallery = lazy(() =>
  import("../images/gallery/ImageGallery").then((m) => ({ default: m.ImageGallery })),
);

export function HubGallery({ hub }: { hub: Hub }) {
  const { images } = hub;
  const gallery = (
    <Suspense fallback={null}>
      <ImageGallery
        library={images.library}
        query={hub.snippets.query}
        compact={hub.windowMode === "mini"}
        layout={images.layout}
        paused={hub.shellInert}
        selecting={images.selecting}
        setSelecting={images.setSelecting}
        notify={hub.notify}
        onTrashed={images.onTrashed}
        onCounts={images.onCounts}
        commands={images.commands}
      />
    </Suspense>
  );
  // The full window's list frame holds the gallery; the mini window has none of its own.
  return hub.windowMode === "mini" ? <div className="mini-gallery">{gallery}</div> : gallery;
}
