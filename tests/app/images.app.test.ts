// Pictures in the real program: a copied picture reaches the X clipboard as PNG and BMP,
// pictures survive a restart and a quit right after an add, a real Ctrl+V of a picture
// on the clipboard adds exactly one, and one far over the page's limit is refused unread.
import { execFile } from "node:child_process";
import { readFile, writeFile } from "node:fs/promises";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances, sleep, until, windowOf } from "./support-app";
import {
  animationsSettled,
  menuItemsReached,
  seedVault,
  startEngineApp,
  type EngineApp,
} from "./support-engine";
import {
  addPicture as pickPicture,
  openGallery as openPictures,
  tileCount as picturesShown,
} from "./support-pictures";
import { WatcherStandIn } from "./support-tray";

const run = promisify(execFile);
const FIXTURE = resolve(REPO, "tests/fixtures/picture-64x48.png");

async function clipboardTargets(): Promise<string[]> {
  const { stdout } = await run("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"], {
    timeout: 5_000,
  });
  return stdout.split("\n").filter(Boolean);
}

async function clipboardPng(): Promise<Buffer> {
  const { stdout } = await run("xclip", ["-o", "-selection", "clipboard", "-t", "image/png"], {
    encoding: "buffer",
    timeout: 5_000,
  });
  return stdout;
}

/** Width and height from a PNG's header. */
const pngSize = (png: Buffer) => [png.readUInt32BE(16), png.readUInt32BE(20)];

/** Makes xclip own the clipboard with one target (it serves it in the background). */
async function offer(target: string, file: string): Promise<void> {
  await run("xclip", ["-selection", "clipboard", "-t", target, "-i", file], { timeout: 5_000 });
}

describe("pictures in the real window", () => {
  let watcher: WatcherStandIn;
  let home: AppHome;
  let app: EngineApp;
  let png: Buffer;

  const tileCount = () => picturesShown(app.session);
  const openGallery = () => openPictures(app.session);
  const addPicture = (name: string) => pickPicture(app.session, name, png);

  beforeAll(async () => {
    png = await readFile(FIXTURE);
    watcher = await WatcherStandIn.start();
    home = await makeHome();
    app = await startEngineApp(home);
    await seedVault(app.session, []);
    await openGallery();
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("copies a picture as PNG and BMP, the PNG at the picture's size", async () => {
    await addPicture("shot.png");
    await until("the added picture", async () => (await tileCount()) === 1);
    await app.session.click(await app.session.element(".image-tile-copy"));
    await until("a picture on the clipboard", async () =>
      (await clipboardTargets().catch((): string[] => [])).includes("image/png"),
    );
    const targets = await clipboardTargets();
    expect(targets).toContain("image/png");
    expect(targets).toContain("image/bmp");
    expect(pngSize(await clipboardPng())).toEqual([64, 48]);
  });

  it("draws the picture detail's move menu over the gallery, where a pointer reaches it", async () => {
    const { session } = app;
    const before = await tileCount();
    await addPicture("menu.png");
    await until("the added picture", async () => (await tileCount()) === before + 1);
    await session.click(await session.button("新建目录"));
    await session.type(await session.element("input[aria-label='新目录名称']"), "甲\uE007");
    await session.waitFor(
      "the new folder",
      "return !!document.querySelector('.image-sidebar [aria-label=\"管理目录 甲\"]');",
    );
    await session.click(
      await session.elementBy(
        "全部图片",
        "return [...document.querySelectorAll('.image-sidebar .nav-item')].find((b) => b.textContent.includes('全部图片'));",
      ),
    );
    await until("the pictures shown", async () => (await tileCount()) === before + 1);
    const thumb = await session.element(".image-tile-thumb");
    await session.click(thumb);
    await session.waitFor("the detail", "return !!document.querySelector('.image-detail img');");
    await animationsSettled(session);
    await session.click(await session.button("更多操作", ".image-detail"));
    await menuItemsReached(session, "移动到");
    await animationsSettled(session);
    expect(await menuItemsReached(session, "移动到")).toEqual([["甲", true]]);
    // Collapsing the picture closes the menu.
    await session.click(thumb);
    await session.waitFor("the detail gone", "return !document.querySelector('.image-detail');");
  });

  it("adds exactly one picture for one Ctrl+V of a picture, and none for text", async () => {
    const window = await until("the main window", () => windowOf(app.pid));
    // What the engine's own paste event carries, for the record.
    await app.session.execute(
      "window.__pastes = [];" +
        "window.addEventListener('paste', (e) => { const d = e.clipboardData;" +
        "  window.__pastes.push({ trusted: e.isTrusted, target: e.target.tagName," +
        "    files: d ? d.files.length : -1, types: d ? [...d.types] : null," +
        "    items: d ? [...d.items].map((i) => i.kind + ':' + i.type) : null," +
        "    text: d ? d.getData('text/plain') : null }); }, true);" +
        "return true;",
    );
    const press = async () => {
      await run("xdotool", ["windowactivate", "--sync", window]).catch(() => undefined);
      await run("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
    };
    const before = await tileCount();
    await offer("image/png", FIXTURE);
    await app.session.click(await app.session.element(".image-gallery"));
    await press();
    await until("the pasted picture", async () => (await tileCount()) === before + 1);

    await app.session.click(await app.session.element(".native-search input"));
    await press();
    await until("the second pasted picture", async () => (await tileCount()) === before + 2);

    const text = resolve(home.root, "words.txt");
    await run("sh", ["-c", `printf 'just words' > '${text}'`]);
    await offer("text/plain", text);
    await app.session.click(await app.session.element(".image-gallery"));
    await press();
    await sleep(1_500);
    expect(await tileCount()).toBe(before + 2);
    console.log(
      "engine paste events:",
      JSON.stringify(await app.session.execute("return window.__pastes;")),
    );
  });

  it("refuses a huge clipboard picture unread, and still pastes a normal one after it", async () => {
    const window = await until("the main window", () => windowOf(app.pid));
    const press = async () => {
      await run("xdotool", ["windowactivate", "--sync", window]).catch(() => undefined);
      await run("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
    };
    // What reaches the page: the size of every picture the shell hands over.
    await app.session.execute(
      "window.__handed = [];" +
        "window.addEventListener('paste', (e) => { if (e.isTrusted) return;" +
        "  window.__handed.push(...[...e.clipboardData.files].map((f) => f.size)); }, true);" +
        "return true;",
    );
    const huge = resolve(home.root, "huge.png");
    await writeFile(huge, Buffer.concat([png, Buffer.alloc(120 * 1024 * 1024)]));
    const before = await tileCount();
    await offer("image/png", huge);
    await app.session.click(await app.session.element(".image-gallery"));
    await press();
    const handed = await app.session.waitFor<number[]>(
      "the picture handed over",
      "return window.__handed.length > 0 ? window.__handed : null;",
      60_000,
    );
    await app.session.waitFor(
      "the page's own refusal",
      "return document.body.textContent.includes('图片太大，最多 10 MB');",
    );
    expect(handed).toHaveLength(1);
    expect(handed[0]).toBeLessThanOrEqual(10 * 1024 * 1024 + 1);
    expect(await tileCount()).toBe(before);

    await offer("image/png", FIXTURE);
    await app.session.click(await app.session.element(".image-gallery"));
    await press();
    await until("the normal picture", async () => (await tileCount()) === before + 1);
    expect(await app.session.execute<number[]>("return window.__handed;")).toEqual([
      handed[0],
      png.length,
    ]);
  });

  it("keeps pictures over a restart and an add followed at once by a tray quit", async () => {
    const before = await tileCount();
    await addPicture("last-moment.png");
    await (await watcher.itemOf(app.pid)).click("退出");
    expect(await app.exitCode()).toBe(0);
    await app.close();

    app = await startEngineApp(home);
    await openGallery();
    await until("the stored pictures", async () => (await tileCount()) === before + 1);
    const titles = await app.session.execute<string[]>(
      "return [...document.querySelectorAll('.image-tile-title')].map((t) => t.textContent);",
    );
    expect(titles).toContain("last-moment");
  });
});
