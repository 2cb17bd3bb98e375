// Driving the picture gallery of the real window, and pictures to give it.
import { randomBytes } from "node:crypto";
import { crc32, deflateSync } from "node:zlib";

import type { EngineSession } from "./support-engine";

/** Switches to the pictures and waits until the gallery has read them. */
export async function openGallery(session: EngineSession): Promise<void> {
  await session.click(await session.button("图片", ".kind-switch"));
  await session.waitFor(
    "the gallery",
    "const gallery = document.querySelector('.image-gallery');" +
      "return !!gallery && !gallery.textContent.includes('正在读取图片');",
  );
}

/** Hands the PNG to the gallery's file input as a pick would. */
export function addPicture(session: EngineSession, name: string, png: Buffer): Promise<unknown> {
  return session.execute(
    "const [name, base64] = arguments;" +
      "const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));" +
      "const data = new DataTransfer();" +
      "data.items.add(new File([bytes], name, { type: 'image/png' }));" +
      "const input = document.querySelector('input[data-image-picker]');" +
      "input.files = data.files;" +
      "input.dispatchEvent(new Event('change', { bubbles: true }));" +
      "return true;",
    [name, png.toString("base64")],
  );
}

/** How many pictures the gallery shows. */
export function tileCount(session: EngineSession): Promise<number> {
  return session.execute<number>(
    "return document.querySelectorAll('.image-gallery .image-tile').length;",
  );
}

function pngChunk(type: string, body: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const typed = Buffer.concat([Buffer.from(type, "latin1"), body]);
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(crc32(typed) >>> 0);
  return Buffer.concat([length, typed, sum]);
}

/**
 * A PNG of random RGB pixels: it does not compress, so it takes about 3 × width × height bytes
 * wherever it is stored.
 */
export function noisePng(width: number, height: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  const rows = Array.from({ length: height }, () =>
    Buffer.concat([Buffer.from([0]), randomBytes(width * 3)]),
  );
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(Buffer.concat(rows))),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

/** The titles of the pictures the gallery shows, sorted. */
export async function tileTitles(session: EngineSession): Promise<string[]> {
  const titles = await session.execute<string[]>(
    "return [...document.querySelectorAll('.image-gallery .image-tile-title')].map((t) => t.textContent);",
  );
  return titles.sort();
}
