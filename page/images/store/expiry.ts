// Pictures whose time in the trash has run out.
import type { ImageMeta } from "./records";

const DAY_MS = 86_400_000;

export function expiredImages(
  images: readonly ImageMeta[],
  days: number,
  now: number,
): ImageMeta[] {
  if (!(days > 0)) return [];
  const cutoff = now - days * DAY_MS;
  return images.filter((image) => image.deletedAt !== undefined && image.deletedAt < cutoff);
}
