// A picture record for tests: a 1×1 PNG named after its id, with whatever fields the test sets.
import type { ImageMeta } from "../store/records";

export const imageMeta = (id: string, fields: Partial<ImageMeta> = {}): ImageMeta => ({
  id,
  title: id,
  type: "image/png",
  size: 1,
  width: 1,
  height: 1,
  createdAt: 0,
  updatedAt: 0,
  ...fields,
});
