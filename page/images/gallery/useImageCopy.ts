// One-click copy of a picture as PNG, with the short "copied" mark on the copied one.
import { useCallback, useEffect, useRef, useState } from "react";
import { desktopBridge } from "../../bridge/desktop";
import { copyPngToClipboard } from "../../vault/clipboard";
import { toPngBytes } from "../store/pictures";
import type { ImageMeta } from "../store/records";
import type { ImageLibrary, ImageToast } from "../store/useImageLibrary";

export const COPIED_MS = 1250;
export const COPY_FAILED = "图片复制失败，请重试";

export function useImageCopy(library: ImageLibrary, notify: ImageToast) {
  const [copiedId, setCopiedId] = useState("");
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const { getBlob } = library;
  const copy = useCallback(
    async (image: ImageMeta) => {
      if (!library.ready) return;
      try {
        await copyPngToClipboard(await toPngBytes(await getBlob(image.id)));
      } catch {
        notify(COPY_FAILED, "error");
        return;
      }
      desktopBridge()?.didCopy?.();
      clearTimeout(copiedTimer.current);
      setCopiedId(image.id);
      copiedTimer.current = setTimeout(() => setCopiedId(""), COPIED_MS);
      library.markUsed(image.id).catch(() => {});
    },
    [library, getBlob, notify],
  );
  return { copiedId, copy };
}
