// The real picture store over a given IndexedDB factory, for tests outside a browser: pictures
// need no decoding and get no thumbnail unless the test makes one.
import { openImageStore, type ImageStore, type ImageStoreDeps } from "../store/imageStore";

export type { ImageStore };

export function openTestImageStore(
  deviceKey: string,
  indexedDB: IDBFactory,
  deps: ImageStoreDeps = {},
): Promise<ImageStore> {
  return openImageStore(deviceKey, {
    indexedDB,
    imageSize: async () => ({ width: 8, height: 8 }),
    thumbnailMaker: async () => undefined,
    ...deps,
  });
}

/** A PNG-typed picture of `size` bytes of `fill`. */
export const testPicture = (fill: number, size = 16) =>
  new Blob([new Uint8Array(size).fill(fill)], { type: "image/png" });
