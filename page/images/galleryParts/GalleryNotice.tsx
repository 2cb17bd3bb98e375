// What the gallery shows instead of pictures: a load failure, the reading, or an empty view.
import type { ReactNode } from "react";
import { emptyGalleryText } from "../galleryModel/emptyStates";
import type { ImageFilter } from "../galleryModel/gallery";

export interface GalleryLoadFailedProps {
  reason: string;
  retry: () => void;
  /** A way to bring the pictures back, shown under the reason. */
  repair?: ReactNode;
}

export function GalleryLoadFailed({ reason, retry, repair }: GalleryLoadFailedProps) {
  return (
    <div className="native-empty">
      <strong>{reason}</strong>
      {repair}
      <button type="button" onClick={retry}>
        重试
      </button>
    </div>
  );
}

export function GalleryReading() {
  return (
    <div className="native-empty">
      <strong>正在读取图片…</strong>
    </div>
  );
}

export interface GalleryEmptyProps {
  filter: ImageFilter;
  searching: boolean;
  hasPictures: boolean;
  compact: boolean;
  openPicker: () => void;
}

export function GalleryEmpty({
  filter,
  searching,
  hasPictures,
  compact,
  openPicker,
}: GalleryEmptyProps) {
  const text = emptyGalleryText(filter, searching, hasPictures, compact);
  return (
    <div className={text.onboarding ? "native-empty onboarding" : "native-empty"}>
      <strong>{text.title}</strong>
      <span>{text.line}</span>
      {text.onboarding && (
        <>
          <button type="button" className="primary" onClick={openPicker}>
            新增第一张
          </button>
          <small>图片加密保存，只留在这台设备上</small>
        </>
      )}
    </div>
  );
}
