// Pictures stored through the real picture store, for tests of other features that read them.
import { openImageStore } from "../store/imageStore";

const png = (fill: number) => new Blob([new Uint8Array(12).fill(fill)], { type: "image/png" });

/** Adds one small picture a title under `deviceKey`; the web view's size reading is skipped. */
export async function addStoredPictures(deviceKey: string, titles: string[]): Promise<void> {
  const store = await openImageStore(deviceKey, {
    imageSize: async () => ({ width: 4, height: 4 }),
  });
  for (const [index, title] of titles.entries()) await store.add(png(index + 1), title);
}

/** The titles of the pictures stored under `deviceKey`, in order. */
export async function storedPictureTitles(deviceKey: string): Promise<string[]> {
  const store = await openImageStore(deviceKey);
  return (await store.list()).map((image) => image.title).sort();
}
