// Driving the picture gallery of the real window.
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

/** The titles of the pictures the gallery shows, sorted. */
export async function tileTitles(session: EngineSession): Promise<string[]> {
  const titles = await session.execute<string[]>(
    "return [...document.querySelectorAll('.image-gallery .image-tile-title')].map((t) => t.textContent);",
  );
  return titles.sort();
}
