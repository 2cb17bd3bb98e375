// Checking, measuring and re-encoding pictures with the web view's own decoders.
import { IMAGE_TYPES, MAX_IMAGE_BYTES } from "./records";
import { imageMessages } from "./messages";

export interface PixelSize {
  width: number;
  height: number;
}

/** The type is checked before the size. */
export function checkImageFile(file: { type: string; size: number }): void {
  if (!(IMAGE_TYPES as readonly string[]).includes(file.type)) {
    throw new Error(imageMessages.unsupportedType);
  }
  if (file.size > MAX_IMAGE_BYTES) throw new Error(imageMessages.tooLarge);
}

function canDecode(): boolean {
  return typeof createImageBitmap === "function";
}

async function decode(blob: Blob): Promise<ImageBitmap> {
  try {
    return await createImageBitmap(blob);
  } catch {
    throw new Error(imageMessages.undecodable);
  }
}

/** 0 × 0 where the web view cannot decode into bitmaps. */
export async function imageSize(blob: Blob): Promise<PixelSize> {
  if (!canDecode()) return { width: 0, height: 0 };
  const bitmap = await decode(blob);
  const size = { width: bitmap.width, height: bitmap.height };
  bitmap.close();
  return size;
}

type Canvas2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

interface Surface {
  context: Canvas2D | null;
  encode(type: string, quality?: number): Promise<Blob | null>;
}

/** An off-screen canvas, or a document canvas where the web view has none. */
function surface(width: number, height: number): Surface {
  if (typeof OffscreenCanvas === "function") {
    const canvas = new OffscreenCanvas(width, height);
    return {
      context: canvas.getContext("2d"),
      encode: (type, quality) =>
        canvas.convertToBlob(quality === undefined ? { type } : { type, quality }),
    };
  }
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return {
    context: canvas.getContext("2d"),
    encode: (type, quality) => new Promise((resolve) => canvas.toBlob(resolve, type, quality)),
  };
}

export const THUMB_SIDE = 320;
export const THUMB_SMALL_BYTES = 60_000;
export const THUMB_QUALITY = 0.82;

/** The thumbnail's pixel size, or none when the picture is small enough to show itself. */
export function thumbnailSize(size: PixelSize, bytes: number): PixelSize | undefined {
  const scale = Math.min(1, THUMB_SIDE / Math.max(size.width, size.height));
  if (scale === 1 && bytes < THUMB_SMALL_BYTES) return undefined;
  return {
    width: Math.max(1, Math.round(size.width * scale)),
    height: Math.max(1, Math.round(size.height * scale)),
  };
}

/**
 * A WebP thumbnail of at most 320 pixels a side, or none. The blob keeps the type the encoder
 * really gave: an engine without a WebP encoder falls back to PNG.
 */
export async function makeThumbnail(blob: Blob): Promise<Blob | undefined> {
  if (!canDecode()) return undefined;
  const bitmap = await decode(blob);
  try {
    const target = thumbnailSize(bitmap, blob.size);
    if (!target) return undefined;
    const { context, encode } = surface(target.width, target.height);
    if (!context) return undefined;
    context.drawImage(bitmap, 0, 0, target.width, target.height);
    return (await encode("image/webp", THUMB_QUALITY)) ?? undefined;
  } finally {
    bitmap.close();
  }
}

/** PNG bytes for the clipboard: a PNG as it is, anything else drawn at its own size. */
export async function toPngBytes(blob: Blob): Promise<Uint8Array<ArrayBuffer>> {
  if (blob.type === "image/png") return new Uint8Array(await blob.arrayBuffer());
  const bitmap = await decode(blob).catch(() => {
    throw new Error(imageMessages.cannotCopy);
  });
  try {
    const { context, encode } = surface(bitmap.width, bitmap.height);
    if (!context) throw new Error(imageMessages.cannotCopy);
    context.drawImage(bitmap, 0, 0);
    const png = await encode("image/png").catch(() => null);
    if (!png) throw new Error(imageMessages.cannotCopy);
    return new Uint8Array(await png.arrayBuffer());
  } finally {
    bitmap.close();
  }
}
