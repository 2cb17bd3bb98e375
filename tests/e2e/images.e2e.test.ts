// The picture gallery over the built page: adding by picker, paste and drop, copying, the
// picture trash, bulk selection, folders and thumbnails, with a recording desktop bridge.
import { beforeAll, describe, expect, it } from "vitest";
import { buildVault } from "../../page/vault/document";
import { sampleItems } from "../fixtures/sample-items";
import { desktopStubScript, FRAME_MEMBERS, type StubbedWindow } from "./desktopStub";
import { coveredAt, pressAtCentre, reachedAtCentre, withinScroller } from "./geometry";
import { nextFrames, useBrowser, type OpenOptions, type OpenedPage, type Page } from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";

const e2e = useBrowser();
/** Adding and reading pictures decrypts in the page; give a loaded machine time. */
const eventually = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 10_000 });

let seed: Seed;

beforeAll(async () => {
  seed = await sealSeed(buildVault(sampleItems, undefined, 1));
});

/** A desktop bridge that records calls; `copyImage` keeps the PNG bytes it was given. */
const stubDesktop = desktopStubScript({
  platform: "win32",
  members: [...FRAME_MEMBERS, "copyImage", "didCopy", "flushDone"],
});

async function openGallery(
  stub = true,
  extraScript = "",
  viewport?: OpenOptions["viewport"],
): Promise<OpenedPage> {
  const scripts = [seedScript(seed)];
  if (stub) scripts.push(stubDesktop);
  if (extraScript !== "") scripts.push({ content: extraScript });
  const opened = await e2e.openApp({ reducedMotion: "reduce", initScript: scripts, viewport });
  const { page } = opened;
  await page.locator(".app-shell").waitFor();
  await page.locator(".kind-switch button", { hasText: "图片" }).click();
  await page.getByText("还没有图片，先添加第一张").waitFor();
  return opened;
}

interface Picture {
  name: string;
  mimeType: string;
  buffer: Buffer;
  oversized?: boolean;
}

/** Encodes a picture of the given size in the page; `padTo` appends bytes that decoders skip. */
async function picture(
  page: Page,
  name: string,
  options: { width: number; height: number; type?: string; padTo?: number },
): Promise<Picture> {
  const type = options.type ?? "image/png";
  const bytes = await page.evaluate(
    async ({ width, height, type, padTo }) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext("2d")!;
      context.fillStyle = "#d2691e";
      context.fillRect(0, 0, width, height);
      context.fillStyle = "#1e90ff";
      context.fillRect(0, 0, width / 2, height / 2);
      const blob = await canvas.convertToBlob({ type });
      const out = new Uint8Array(Math.max(blob.size, padTo ?? 0));
      out.set(new Uint8Array(await blob.arrayBuffer()));
      return Array.from(out);
    },
    { width: options.width, height: options.height, type, padTo: options.padTo },
  );
  return { name, mimeType: type, buffer: Buffer.from(bytes) };
}

/** A GIF over the size limit, made in the page (too large to send through the driver). */
const bigGif = (name: string): Picture => ({
  name,
  mimeType: "image/gif",
  buffer: Buffer.alloc(0),
  oversized: true,
});

/** Hands files to the gallery's file input as a pick would. */
const pick = (page: Page, files: Picture[]) =>
  page.evaluate(
    (specs) => {
      const data = new DataTransfer();
      for (const spec of specs) {
        const bytes = spec.oversized ? new Uint8Array(10_485_761) : new Uint8Array(spec.bytes);
        data.items.add(new File([bytes], spec.name, { type: spec.mimeType }));
      }
      const input = document.querySelector<HTMLInputElement>("input[data-image-picker]")!;
      input.files = data.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    },
    files.map((file) => ({
      name: file.name,
      mimeType: file.mimeType,
      bytes: Array.from(file.buffer),
      oversized: file.oversized === true,
    })),
  );

const toastText = (page: Page) =>
  page.evaluate(() => {
    const spans = document.querySelectorAll(".toast-host .toast-text > span");
    return spans.length === 1 ? (spans[0]!.textContent ?? "") : spans.length === 0 ? "" : "…";
  });
const tiles = (page: Page) => page.locator(".image-gallery .image-tile");
const tile = (page: Page, title: string) =>
  page.locator(".image-gallery .image-tile").filter({ hasText: title });
const callsNamed = (page: Page, name: string) =>
  page.evaluate(
    (n) => (window as unknown as StubbedWindow).__calls.filter((call) => call[0] === n),
    name,
  );

/** Pastes a DataTransfer of the given files and text at `selector`. */
function paste(page: Page, selector: string, files: Picture[], text?: string) {
  return page.evaluate(
    ({ selector, files, text }) => {
      const data = new DataTransfer();
      for (const file of files) {
        data.items.add(new File([new Uint8Array(file.bytes)], file.name, { type: file.mimeType }));
      }
      if (text !== undefined) data.setData("text/plain", text);
      const target = document.querySelector(selector)!;
      (target as HTMLElement).focus();
      const event = new ClipboardEvent("paste", {
        clipboardData: data,
        bubbles: true,
        cancelable: true,
      });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    },
    {
      selector,
      files: files.map((file) => ({ ...file, bytes: Array.from(file.buffer), buffer: undefined })),
      text,
    },
  );
}

/** Reads the decoded size of the PNG bytes the bridge was last given. */
const lastCopiedSize = (page: Page) =>
  page.evaluate(async () => {
    const copied = (window as unknown as StubbedWindow).__stub.copiedImages;
    const bytes = new Uint8Array(copied[copied.length - 1]!);
    const header = Array.from(bytes.slice(0, 4));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    return { header, width: bitmap.width, height: bitmap.height };
  });

const thumbRecords = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<{ type: string; width: number; height: number }[]>((resolve) => {
        const request = indexedDB.open("quillet-image-thumbs", 1);
        request.onsuccess = () => {
          const all = request.result.transaction("thumbs").objectStore("thumbs").getAll();
          all.onsuccess = async () => {
            const records = all.result as { bytes: ArrayBuffer; type: string }[];
            resolve(
              await Promise.all(
                records.map(async (record) => {
                  const bitmap = await createImageBitmap(
                    new Blob([record.bytes], { type: record.type }),
                  );
                  return { type: record.type, width: bitmap.width, height: bitmap.height };
                }),
              ),
            );
          };
        };
      }),
  );

describe("adding pictures", () => {
  it("adds picked files one by one and reports the ones too large", async () => {
    const { page, errors } = await openGallery();
    const files = [
      await picture(page, "one.png", { width: 40, height: 30 }),
      bigGif("huge-1.gif"),
      await picture(page, "two.final.jpg", { width: 40, height: 30, type: "image/jpeg" }),
      bigGif("huge-2.gif"),
      await picture(page, "three.webp", { width: 40, height: 30, type: "image/webp" }),
    ];
    await pick(page, files);
    await eventually(() => toastText(page)).toBe(
      "已添加 3 张，有 2 张没有添加：图片太大，最多 10 MB",
    );
    expect(await tiles(page).locator(".image-tile-title").allInnerTexts()).toEqual([
      "three",
      "two.final",
      "one",
    ]);
    expect(await page.locator(".status-bar").innerText()).toBe("3 张");
    expect(errors).toEqual([]);
  });

  it("takes pasted pictures, but leaves a text paste into a field alone", async () => {
    const { page } = await openGallery();
    const shot = await picture(page, "image.png", { width: 20, height: 20 });
    expect(await paste(page, ".native-search input", [shot], "some words")).toBe(false);
    await nextFrames(page);
    expect(await tiles(page).count()).toBe(0);

    expect(await paste(page, ".native-search input", [shot])).toBe(true);
    await eventually(() => toastText(page)).toBe("图片已加密保存");
    expect(await tiles(page).locator(".image-tile-title").innerText()).toMatch(
      /^图片 \d\d-\d\d \d\d:\d\d$/,
    );
    expect(await paste(page, "body", [], "only text")).toBe(false);
    expect(await tiles(page).count()).toBe(1);
  });

  it("adds dropped files into the folder being shown", async () => {
    const { page } = await openGallery();
    await page.getByRole("button", { name: "新建目录" }).click();
    const field = page.getByRole("textbox", { name: "新目录名称" });
    await field.fill("截图");
    await field.press("Enter");
    await eventually(() => page.locator(".section-title").innerText()).toBe("截图");
    const dropped = await picture(page, "photo.final.jpg", {
      width: 30,
      height: 30,
      type: "image/jpeg",
    });
    await page.evaluate(
      (file) => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(file.bytes)], file.name, { type: file.mimeType }));
        const gallery = document.querySelector(".image-gallery")!;
        gallery.dispatchEvent(
          new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }),
        );
        gallery.dispatchEvent(
          new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }),
        );
      },
      { ...dropped, bytes: Array.from(dropped.buffer), buffer: undefined },
    );
    await eventually(() => tiles(page).count()).toBe(1);
    expect(await tile(page, "photo.final").count()).toBe(1);
    const row = page.locator(".image-sidebar .directory-row", { hasText: "截图" });
    expect(await row.locator(".count").innerText()).toBe("1");
  });

  it("creates no folder on an input method's Enter", async () => {
    const { page } = await openGallery();
    await page.getByRole("button", { name: "新建目录" }).click();
    const field = page.getByRole("textbox", { name: "新目录名称" });
    await field.fill("拼音");
    await field.evaluate((input) => {
      input.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "Enter",
          keyCode: 229,
          isComposing: true,
          bubbles: true,
        }),
      );
    });
    await nextFrames(page);
    const folders = page.locator(".image-sidebar [data-sort-id]");
    expect(await folders.count()).toBe(0);
    await field.press("Enter");
    await eventually(() => folders.count()).toBe(1);
  });
});

describe("copying", () => {
  it("copies a JPEG as decodable PNG, then marks it used; a failing copy does neither", async () => {
    const { page } = await openGallery();
    await pick(page, [
      await picture(page, "photo.jpg", { width: 64, height: 48, type: "image/jpeg" }),
    ]);
    await tile(page, "photo").waitFor();
    await tile(page, "photo").locator(".image-tile-copy").click();
    await eventually(() => callsNamed(page, "didCopy")).toHaveLength(1);
    expect(await lastCopiedSize(page)).toEqual({
      header: [137, 80, 78, 71],
      width: 64,
      height: 48,
    });
    expect(await tile(page, "photo").evaluate((el) => el.classList.contains("copied"))).toBe(true);

    await page.evaluate(() => {
      (window as unknown as StubbedWindow).__stub.copyFails = true;
    });
    await tile(page, "photo").locator(".image-tile-copy").click();
    await eventually(() => toastText(page)).toBe("图片复制失败，请重试");
    expect(await callsNamed(page, "didCopy")).toHaveLength(1);

    // The use mark: the mini window's recent scope lists the picture; a click there copies.
    await page.evaluate(() => {
      (window as unknown as StubbedWindow).__stub.copyFails = false;
      (window as unknown as StubbedWindow).__fire("window-mode", "mini");
    });
    await page.locator(".mini-top").getByRole("button", { name: "最近" }).click();
    await eventually(() => tiles(page).count()).toBe(1);
    await tiles(page).first().locator(".image-tile-thumb").click();
    await eventually(() => callsNamed(page, "didCopy")).toHaveLength(2);
    expect(await page.locator(".status-bar").innerText()).toBe("1 张");
  });

  it("copies through the web view's clipboard in a plain browser", async () => {
    const { page, context } = await openGallery(false);
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await pick(page, [
      await picture(page, "plain.webp", { width: 12, height: 10, type: "image/webp" }),
    ]);
    await tile(page, "plain").locator(".image-tile-copy").click();
    await eventually(() =>
      tile(page, "plain").evaluate((el) => el.classList.contains("copied")),
    ).toBe(true);
    const size = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const bitmap = await createImageBitmap(await item!.getType("image/png"));
      return [item!.types, bitmap.width, bitmap.height];
    });
    expect(size).toEqual([["image/png"], 12, 10]);
  });
});

describe("trash, selection and folders", () => {
  it("trashes with undo, restores from the trash, and deletes for good", async () => {
    const { page } = await openGallery();
    await pick(page, [
      await picture(page, "a.png", { width: 10, height: 10 }),
      await picture(page, "b.png", { width: 10, height: 10 }),
    ]);
    await tile(page, "a").locator(".image-tile-thumb").click();
    await page.locator(".image-detail").getByRole("button", { name: "删除" }).click();
    await eventually(() => toastText(page)).toBe("图片已移入回收站");
    await page.locator(".toast").getByRole("button", { name: "撤销" }).click();
    await eventually(() => toastText(page)).toBe("已恢复");
    expect(await tiles(page).count()).toBe(2);

    await tile(page, "b").locator(".image-tile-thumb").click();
    await page.locator(".image-detail").getByRole("button", { name: "删除" }).click();
    await page.locator(".nav-footer .nav-item", { hasText: "回收站" }).click();
    await page.getByRole("button", { name: "永久删除" }).click();
    await page.locator(".delete-confirm-dialog").getByRole("button", { name: "永久删除" }).click();
    await eventually(() => toastText(page)).toBe("已永久删除");
    await page.getByText("回收站是空的").waitFor();
  });

  it("reports a bulk delete with one failure", async () => {
    const { page } = await openGallery();
    const files = [];
    for (const name of ["x.png", "y.png", "z.png"]) {
      files.push(await picture(page, name, { width: 10, height: 10 }));
    }
    await pick(page, files);
    await eventually(() => tiles(page).count()).toBe(3);
    // One record vanishes behind the gallery's back, so its move to the trash fails.
    await page.evaluate(
      () =>
        new Promise<void>((resolve) => {
          const request = indexedDB.open("quillet-images", 1);
          request.onsuccess = () => {
            const store = request.result.transaction("meta", "readwrite").objectStore("meta");
            const keys = store.getAllKeys();
            keys.onsuccess = () => {
              const id = (keys.result as string[]).find(
                (k) => k !== "settings" && k !== "folders",
              )!;
              store.delete(id).onsuccess = () => resolve();
            };
          };
        }),
    );
    await page.locator(".select-toggle").click();
    await page.getByRole("button", { name: "全选" }).click();
    expect(await page.locator(".bulk-bar span").innerText()).toBe("已选 3 张");
    await page.locator(".bulk-bar").getByRole("button", { name: "删除" }).click();
    await eventually(() => toastText(page)).toBe("已移到回收站 2 张，有 1 张没有成功");
  });

  it("moves the filter to all when its folder is deleted, and follows a rename", async () => {
    const { page } = await openGallery();
    await page.getByRole("button", { name: "新建目录" }).click();
    await page.getByRole("textbox", { name: "新目录名称" }).fill("旧名");
    await page.getByRole("textbox", { name: "新目录名称" }).press("Enter");
    await eventually(() => page.locator(".section-title").innerText()).toBe("旧名");
    await page.getByRole("button", { name: "管理目录 旧名" }).click();
    await page.getByRole("menuitem", { name: "重命名" }).click();
    const field = page.getByRole("textbox", { name: "重命名目录 旧名" });
    await field.fill("新名");
    await field.press("Enter");
    await eventually(() => page.locator(".section-title").innerText()).toBe("新名");
    await page.getByRole("button", { name: "管理目录 新名" }).click();
    await page.getByRole("menuitem", { name: "删除目录…" }).click();
    await page.getByRole("menuitem", { name: "确认删除" }).click();
    await eventually(() => toastText(page)).toBe("已删除目录「新名」");
    expect(await page.locator(".section-title").innerText()).toBe("全部图片");
  });

  it("makes thumbnails of large pictures only, at most 320 pixels a side", async () => {
    const { page } = await openGallery();
    await pick(page, [
      await picture(page, "wide.png", { width: 640, height: 320 }),
      await picture(page, "small.png", { width: 200, height: 100, padTo: 50_000 }),
    ]);
    await eventually(() => tiles(page).locator("img.image-tile-pic").count()).toBe(2);
    const records = await thumbRecords(page);
    expect(records.map(({ width, height }) => [width, height])).toEqual([[320, 160]]);
    expect(records[0]!.type).toBe("image/webp");
  });
});

/**
 * A compression command on the stub bridge: PNGs shrink to the given bytes, JPEGs fail with
 * `network`, WebPs come back as they were. An own key of the earlier plain form is stored.
 */
function stubCompression(smaller: number[]) {
  localStorage.setItem("quillet.tinify.key.v1", "own-key");
  const desktop = (window as unknown as { quilletDesktop: Record<string, unknown> }).quilletDesktop;
  const keys: string[] = [];
  Object.assign(window, { __compressKeys: keys });
  desktop.compressImage = async (bytes: Uint8Array, key: string) => {
    keys.push(key);
    if (bytes[0] === 0x89) return { ok: true, bytes: new Uint8Array(smaller) };
    if (bytes[0] === 0xff) return { ok: false, reason: "network" };
    return { ok: true, bytes };
  };
}

describe("compression of added pictures", () => {
  it("reports one shrunk picture, then a batch with savings and a failed compression", async () => {
    const { readFile } = await import("node:fs/promises");
    const small = await readFile(new URL("../fixtures/picture-64x48.png", import.meta.url));
    const script = `(${stubCompression.toString()})(${JSON.stringify(Array.from(small))});`;
    const { page, errors } = await openGallery(true, script);

    await pick(page, [await picture(page, "one.png", { width: 64, height: 48, padTo: 5000 })]);
    await eventually(() => toastText(page)).toBe("图片已加密保存（已压缩 5 KB → 142 B）");

    await pick(page, [
      await picture(page, "two.png", { width: 64, height: 48, padTo: 5000 }),
      await picture(page, "three.jpg", { width: 40, height: 30, type: "image/jpeg" }),
      await picture(page, "four.webp", { width: 40, height: 30, type: "image/webp" }),
    ]);
    await eventually(() => toastText(page)).toBe(
      "已添加 3 张图片，压缩省了 5 KB，有 1 张压缩没成功，已保存原图",
    );
    expect(await tiles(page).count()).toBe(4);
    const keys = await page.evaluate(
      () => (window as unknown as { __compressKeys: string[] }).__compressKeys,
    );
    expect(keys).toEqual(["own-key", "own-key", "own-key", "own-key"]);
    expect(errors).toEqual([]);
  });

  it("with no key at all compresses nothing and reports only the saved picture", async () => {
    const script = `(${stubCompression.toString()})([]);
      localStorage.removeItem("quillet.tinify.key.v1");`;
    const { page, errors } = await openGallery(true, script);
    await pick(page, [await picture(page, "one.png", { width: 64, height: 48 })]);
    await eventually(() => toastText(page)).toBe("图片已加密保存");
    expect(await tiles(page).count()).toBe(1);
    const keys = await page.evaluate(
      () => (window as unknown as { __compressKeys: string[] }).__compressKeys,
    );
    expect(keys).toEqual([]);
    expect(errors).toEqual([]);
  });
});

describe("the gallery in the window", () => {
  const scrolls = (page: Page) =>
    page.locator(".image-gallery").evaluate((gallery) => {
      const before = gallery.scrollHeight > gallery.clientHeight;
      gallery.scrollTop = gallery.scrollHeight;
      return { before, moved: gallery.scrollTop > 0 };
    });

  it("keeps an expanded picture's detail out from under the status bar of the smallest full window", async () => {
    const { page } = await openGallery(true, "", { width: 680, height: 620 });
    await pick(page, [await picture(page, "a.png", { width: 400, height: 300 })]);
    await tile(page, "a").locator(".image-tile-thumb").click();
    await page.waitForFunction(
      () => document.querySelector<HTMLImageElement>(".image-detail img")?.complete,
    );

    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
    // The rest of the card is reached by the wheel over the gallery, down to its last line, and
    // the gallery stays there: the card, still settling, no longer pulls its top back into view.
    const gallery = page.locator(".image-gallery");
    expect(await gallery.evaluate((element) => element.scrollHeight > element.clientHeight)).toBe(
      true,
    );
    await gallery.hover();
    await page.mouse.wheel(0, 2_000);
    const atBottom = () =>
      gallery.evaluate(
        (element) => element.scrollTop + element.clientHeight >= element.scrollHeight - 1,
      );
    await eventually(atBottom).toBe(true);
    // The card grows a pixel while it settles; a pull back would follow it within a moment.
    await page.locator(".image-detail").evaluate((card) => (card.style.paddingBottom = "1px"));
    await page.waitForTimeout(400);
    expect(await atBottom()).toBe(true);
    expect(await withinScroller(page, ".image-detail .image-actions", ".image-gallery")).toBe(true);
    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
  });

  it("shows the whole detail of the last picture opened at the end of a scrolled gallery", async () => {
    const { page } = await openGallery(true, "", { width: 680, height: 620 });
    const files: Picture[] = [];
    for (let i = 0; i < 14; i++) {
      files.push(await picture(page, `p${i}.png`, { width: 400, height: 300 }));
    }
    await pick(page, files);
    await eventually(() => tiles(page).count()).toBe(14);
    // The toast of the add lies over the foot of the gallery while it shows.
    await eventually(() => toastText(page)).toBe("");
    const gallery = page.locator(".image-gallery");
    await gallery.hover();
    await page.mouse.wheel(0, 3_000);
    await eventually(() =>
      gallery.evaluate(
        (el) => el.scrollTop > 0 && el.scrollTop + el.clientHeight >= el.scrollHeight - 1,
      ),
    ).toBe(true);

    await pressAtCentre(page, tiles(page).last().locator(".image-tile-thumb"));
    await page.waitForFunction(
      () => document.querySelector<HTMLImageElement>(".image-detail img")?.complete,
    );
    // The card grows once its full picture is in; it is followed until then.
    const actions = page.locator(".image-detail .image-actions").getByRole("button");
    const shownWhole = async () =>
      (await withinScroller(page, ".image-detail", ".image-gallery")) &&
      (await reachedAtCentre(actions)).every(([, reached]) => reached);
    await eventually(shownWhole).toBe(true);
    expect(await actions.count()).toBe(5);
    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
  });

  // The default and the smallest full window; the mini window's grid only copies.
  it.each([
    [1024, 720],
    [680, 620],
  ])(
    "draws the picture detail's move menu on top, where real presses reach it, at %i × %i",
    async (width, height) => {
      const { page } = await openGallery(true, "", { width, height });
      for (const name of ["甲", "乙"]) {
        await page.getByRole("button", { name: "新建目录" }).click();
        const field = page.getByRole("textbox", { name: "新目录名称" });
        await field.fill(name);
        await field.press("Enter");
        await eventually(() => page.locator(".section-title").innerText()).toBe(name);
      }
      await page.locator(".image-sidebar .nav-item", { hasText: "全部图片" }).click();
      // Small enough that the opened card needs no scroll to be in view: nothing moves under
      // the pointer.
      await pick(page, [await picture(page, "a.png", { width: 40, height: 30 })]);
      await pressAtCentre(page, tile(page, "a").locator(".image-tile-thumb"));
      await page.waitForFunction(
        () => document.querySelector<HTMLImageElement>(".image-detail img")?.complete,
      );
      await page.evaluate(() =>
        Promise.all(document.getAnimations().map((animation) => animation.finished)),
      );
      const detail = page.locator(".image-detail");
      const menu = page.getByRole("menu", { name: "移动到" });

      // The more button, then the folder line's button, which opens the same menu.
      const presses = [
        [detail.getByRole("button", { name: "更多操作" }), ["甲", "乙"], "甲", "已移到「甲」"],
        [detail.locator(".image-folder-line button"), ["乙", "未分类"], "未分类", "已移到未分类"],
      ] as const;
      for (const [opener, items, choice, message] of presses) {
        await pressAtCentre(page, opener);
        await menu.waitFor();
        await nextFrames(page);
        expect(await reachedAtCentre(menu.getByRole("menuitem"))).toEqual(
          items.map((name) => [name, true]),
        );
        await pressAtCentre(page, menu.getByRole("menuitem", { name: choice }));
        await eventually(() => toastText(page)).toBe(message);
      }
    },
  );

  /** Each thumbnail's box against its tile, and how it fits the picture into that box. */
  const thumbFits = (page: Page) =>
    page.locator(".image-gallery .image-tile-thumb").evaluateAll((thumbs) =>
      thumbs.map((thumb) => {
        const tile = thumb.getBoundingClientRect();
        const img = thumb.querySelector("img")!;
        const box = img.getBoundingClientRect();
        const inside =
          box.left >= tile.left &&
          box.top >= tile.top &&
          box.right <= tile.right &&
          box.bottom <= tile.bottom;
        return {
          tall: img.naturalHeight > img.naturalWidth,
          inside,
          fit: getComputedStyle(img).objectFit,
        };
      }),
    );

  it("fits the whole of a tall or a wide picture inside its square tile, in the full and the mini grid", async () => {
    const { page } = await openGallery(true, "", { width: 900, height: 640 });
    await pick(page, [
      await picture(page, "tall.png", { width: 300, height: 900 }),
      await picture(page, "wide.png", { width: 900, height: 300 }),
    ]);
    const loaded = () =>
      page
        .locator(".image-gallery img.image-tile-pic")
        .evaluateAll((imgs) => imgs.filter((img) => (img as HTMLImageElement).complete).length);
    await eventually(loaded).toBe(2);
    const whole = [
      { tall: false, inside: true, fit: "contain" },
      { tall: true, inside: true, fit: "contain" },
    ];
    expect(await thumbFits(page)).toEqual(whole);

    await page.setViewportSize({ width: 360, height: 440 });
    await page.getByRole("button", { name: "迷你模式" }).click();
    await page.locator(".app-shell.mini .image-gallery .image-tile").first().waitFor();
    await eventually(loaded).toBe(2);
    expect(await thumbFits(page)).toEqual(whole);
  });

  it("keeps the mini window's grid above its status bar, and scrolls it", async () => {
    const { page } = await openGallery(true, "", { width: 360, height: 440 });
    const files: Picture[] = [];
    for (let i = 0; i < 14; i++)
      files.push(await picture(page, `p${i}.png`, { width: 40, height: 30 }));
    await pick(page, files);
    await eventually(() => tiles(page).count()).toBe(14);
    await page.getByRole("button", { name: "迷你模式" }).click();
    await page.locator(".app-shell.mini .image-gallery .image-tile").first().waitFor();

    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
    expect(await scrolls(page)).toEqual({ before: true, moved: true });
    await nextFrames(page);
    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
  });
});
