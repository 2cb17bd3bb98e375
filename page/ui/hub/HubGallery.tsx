// The gallery as the hub places it in either window mode.
import { ImageGallery } from "../../images";
import type { Hub } from "./useHub";

export function HubGallery({ hub }: { hub: Hub }) {
  const { images } = hub;
  return (
    <ImageGallery
      library={images.library}
      query={hub.query}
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
  );
}
