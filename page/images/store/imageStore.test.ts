import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeWrites, reopenWrites, WRITES_CLOSED_MESSAGE } from "../../storage/writeGate";
import { openImageStore, type ImageStore, type ImageStoreDeps } from "./imageStore";
import { saveMessages } from "../../vault/saveMessages";
import { SAVE_FAILED } from "../gallery/addPictures";
import { displayedError, imageMessages, unreadableImageText } from "./messages";
import { waitForImageOps } from "./tracking";
import { expiredImages } from "./expiry";
import { checkImageFile } from "./pictures";
import type { ImageMeta } from "./records";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY = "device-key-text";
const png = (bytes = 10) => new Blob([new Uint8Array(bytes).fill(7)], { type: "image/png" });

let factory: IDBFactory;
let now: number;
let ids: number;
let thumbs: ImageStoreDeps["thumbnailMaker"];

function deps(): ImageStoreDeps {
  return {
    indexedDB: factory,
    clock: () => now,
    idMaker: () => `id-${++ids}`,
    thumbnailMaker: (picture) => thumbs!(picture),
    imageSize: async () => ({ width: 64, height: 32 }),
  };
}
const open = () => openImageStore(KEY, deps());

/** Raw access to a database of the test factory. */
async function raw(name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name, 1);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
async function rawGet(db: string, store: string, id: string): Promise<unknown> {
  const database = await raw(db);
  return new Promise((resolve) => {
    const request = database.transaction(store).objectStore(store).get(id);
    request.onsuccess = () => resolve(request.result);
  });
}
async function rawPut(db: string, store: string, record: unknown): Promise<void> {
  const database = await raw(db);
  return new Promise((resolve) => {
    const tx = database.transaction(store, "readwrite");
    tx.objectStore(store).put(record);
    tx.oncomplete = () => resolve();
  });
}
async function rawCount(db: string, store: string): Promise<number> {
  const database = await raw(db);
  return new Promise((resolve) => {
    const request = database.transaction(store).objectStore(store).count();
    request.onsuccess = () => resolve(request.result);
  });
}

beforeEach(() => {
  factory = new IDBFactory();
  now = 1_000_000;
  ids = 0;
  thumbs = async () => undefined;
});

afterEach(() => {
  reopenWrites();
});

describe("adding and reading", () => {
  it("stores the picture sealed and gives it back with its metadata in field order", async () => {
    const store = await open();
    await store.createFolder("工作");
    now += 5;
    const meta = await store.add(png(12), "  my   shot ", "工作");
    expect(Object.keys(meta)).toEqual([
      "id",
      "title",
      "type",
      "size",
      "width",
      "height",
      "createdAt",
      "updatedAt",
      "folder",
    ]);
    expect(meta).toMatchObject({ title: "my shot", size: 12, width: 64, folder: "工作" });
    const blob = await store.getBlob(meta.id);
    expect(blob.type).toBe("image/png");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array(12).fill(7));
    const sealed = (await rawGet("quillet-images", "blobs", meta.id)) as { ciphertext: unknown };
    expect(sealed.ciphertext).toBeInstanceOf(ArrayBuffer);
    const sealedMeta = (await rawGet("quillet-images", "meta", meta.id)) as { ciphertext: unknown };
    expect(typeof sealedMeta.ciphertext).toBe("string");
    expect(JSON.stringify(sealedMeta)).not.toContain("my shot");
  });

  it("lists newest first, skipping the salt and folder records", async () => {
    const store = await open();
    await store.createFolder("A");
    const first = await store.add(png(), "", undefined);
    now += 1;
    const second = await store.add(png(), "b");
    expect(first.title).toBe("图片");
    expect((await store.list()).map((meta) => meta.id)).toEqual([second.id, first.id]);
  });

  it.each([
    [
      "a type outside the four",
      new Blob(["x"], { type: "image/bmp" }),
      imageMessages.unsupportedType,
    ],
    [
      "the type before the size",
      new Blob([new Uint8Array(10_485_761)], { type: "text/plain" }),
      imageMessages.unsupportedType,
    ],
    [
      "one byte over 10 MiB",
      new Blob([new Uint8Array(10_485_761)], { type: "image/gif" }),
      imageMessages.tooLarge,
    ],
  ])("refuses %s", async (_, file, message) => {
    const store = await open();
    await expect(store.add(file, "t")).rejects.toThrow(message);
    expect(await store.list()).toEqual([]);
  });

  it("refuses an unknown folder or an undecodable picture", async () => {
    expect(() => checkImageFile({ type: "image/jpeg", size: 10_485_760 })).not.toThrow();
    const store = await open();
    await expect(store.add(png(), "t", "nowhere")).rejects.toThrow(imageMessages.folderNotFound);
    const broken = await openImageStore(KEY, {
      ...deps(),
      imageSize: () => Promise.reject(new Error(imageMessages.undecodable)),
    });
    await expect(broken.add(png(), "t")).rejects.toThrow(imageMessages.undecodable);
    expect(await store.list()).toEqual([]);
  });
});

describe("a store out of space", () => {
  it("aborts the add with the engine's quota error, which reads as the storage-full text", async () => {
    const store = await open();
    // What an engine's write answers when the origin's quota or the disk is used up.
    const quota = new DOMException("The quota has been exceeded.", "QuotaExceededError");
    const put = vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(() => {
      throw quota;
    });
    let failure: unknown;
    try {
      await store.add(png(), "t");
    } catch (error) {
      failure = error;
    } finally {
      put.mockRestore();
    }
    expect(failure).toBe(quota);
    expect(displayedError(failure, SAVE_FAILED)).toBe(saveMessages.storageFull);
    expect(displayedError(new Error(imageMessages.interrupted), SAVE_FAILED)).toBe(
      imageMessages.interrupted,
    );
    expect(await store.list()).toEqual([]);
  });
});

describe("sealed records", () => {
  it.each([
    ["a blob copied under another id", "blobs", "other"],
    ["a meta record put into blobs", "meta", "same"],
  ] as const)("%s does not open", async (_, from, target) => {
    const store = await open();
    const meta = await store.add(png(), "t");
    const other = await store.add(png(), "u");
    const targetId = target === "other" ? other.id : meta.id;
    const record = (await rawGet("quillet-images", from, meta.id)) as object;
    await rawPut("quillet-images", "blobs", { ...record, id: targetId });
    await expect(store.getBlob(targetId)).rejects.toThrow(unreadableImageText(targetId));
  });

  it("fails the whole list when one record does not open, and changes nothing", async () => {
    const store = await open();
    const meta = await store.add(png(), "t");
    const record = (await rawGet("quillet-images", "meta", meta.id)) as object;
    await rawPut("quillet-images", "meta", { ...record, id: "moved" });
    await expect(store.list()).rejects.toThrow(unreadableImageText("moved"));
    await expect(store.rename("moved", "x")).rejects.toThrow(unreadableImageText("moved"));
    expect(await rawGet("quillet-images", "meta", "moved")).toEqual({ ...record, id: "moved" });
  });

  it.each([
    ["trash", (s: ImageStore) => s.trash("settings")],
    ["rename", (s: ImageStore) => s.rename("settings", "x")],
    ["remove", (s: ImageStore) => s.remove("folders")],
    ["getBlob", (s: ImageStore) => s.getBlob("folders")],
    ["markUsed", (s: ImageStore) => s.markUsed("missing")],
  ])("%s of a reserved or missing id is not found", async (_, call) => {
    const store = await open();
    await store.createFolder("A");
    await expect(call(store)).rejects.toThrow(imageMessages.notFound);
    expect(await rawGet("quillet-images", "meta", "folders")).toBeDefined();
  });

  it("makes one salt for two first openings, and each opens the other's records", async () => {
    const [a, b] = await Promise.all([open(), open()]);
    expect(await rawCount("quillet-images", "meta")).toBe(1);
    const fromA = await a.add(png(), "from a");
    const fromB = await b.add(png(), "from b");
    expect((await a.getBlob(fromB.id)).size).toBe(10);
    expect((await b.list()).map((meta) => meta.title).sort()).toEqual(["from a", "from b"]);
    expect(fromA.id).not.toBe(fromB.id);
  });
});

describe("changing pictures", () => {
  it("keeps the old title for a blank one and clips to 40 code points", async () => {
    const store = await open();
    const meta = await store.add(png(), "old");
    now += 10;
    expect(await store.rename(meta.id, "   ")).toMatchObject({ title: "old", updatedAt: now });
    const long = "图".repeat(41);
    expect((await store.rename(meta.id, long)).title).toBe("图".repeat(40));
  });

  it("keeps updatedAt for pinning, use marks, trash and restore", async () => {
    const store = await open();
    const meta = await store.add(png(), "t");
    now += 100;
    await store.setPinned(meta.id, true);
    await store.markUsed(meta.id);
    const trashed = await store.trash(meta.id);
    expect(trashed).toMatchObject({ pinned: true, lastUsedAt: now, deletedAt: now });
    const restored = await store.restore(meta.id);
    expect(restored.updatedAt).toBe(meta.updatedAt);
    expect(restored).not.toHaveProperty("deletedAt");
    expect(await store.setPinned(meta.id, false)).not.toHaveProperty("pinned");
  });

  it("keeps every one of concurrent rename, use mark and pin", async () => {
    const store = await open();
    const meta = await store.add(png(), "t");
    await Promise.all([
      store.rename(meta.id, "renamed"),
      store.markUsed(meta.id),
      store.setPinned(meta.id, true),
      store.moveImage(meta.id, undefined),
    ]);
    const [stored] = await store.list();
    expect(stored).toMatchObject({ title: "renamed", pinned: true, lastUsedAt: now });
  });

  it("moves into a folder by its stored name and back out", async () => {
    const store = await open();
    await store.createFolder("Work");
    const meta = await store.add(png(), "t");
    expect((await store.moveImage(meta.id, " work ")).folder).toBe("Work");
    expect(await store.moveImage(meta.id, undefined)).not.toHaveProperty("folder");
    await expect(store.moveImage(meta.id, "none")).rejects.toThrow(imageMessages.folderNotFound);
  });

  it("removes all three records", async () => {
    const store = await open();
    thumbs = async () => new Blob(["small"], { type: "image/webp" });
    const meta = await store.add(png(), "t");
    await store.getThumb(meta.id);
    await store.remove(meta.id);
    expect(await rawGet("quillet-images", "meta", meta.id)).toBeUndefined();
    expect(await rawGet("quillet-images", "blobs", meta.id)).toBeUndefined();
    expect(await rawGet("quillet-image-thumbs", "thumbs", meta.id)).toBeUndefined();
  });
});

describe("folders", () => {
  const names = (store: ImageStore) => store.listFolders().then((list) => list.map((f) => f.name));

  it("applies the name rules in order", async () => {
    const store = await open();
    expect(await store.listFolders()).toEqual([]);
    await store.createFolder("  a   b  ");
    expect(await names(store)).toEqual(["a b"]);
    const cases: [string, string][] = [
      ["   ", imageMessages.folderNameEmpty],
      ["字".repeat(21), imageMessages.folderNameLong],
      ["A B", imageMessages.folderNameTaken],
    ];
    for (const [name, message] of cases) {
      await expect(store.createFolder(name), name).rejects.toThrow(message);
    }
    await store.createFolder("字".repeat(20));
    for (let i = 2; i < 30; i += 1) await store.createFolder(`f${i}`);
    await expect(store.createFolder("thirty-first")).rejects.toThrow(imageMessages.tooManyFolders);
    await expect(store.createFolder("")).rejects.toThrow(imageMessages.folderNameEmpty);
    expect(await names(store)).toHaveLength(30);
  });

  it.each([
    ["A", "C", ["B", "C", "A"]],
    ["C", "A", ["C", "A", "B"]],
    ["b", "B", ["A", "B", "C"]],
  ])("moving %s onto %s gives %j", async (moved, target, expected) => {
    const store = await open();
    for (const name of ["A", "B", "C"]) await store.createFolder(name);
    const before = await rawGet("quillet-images", "meta", "folders");
    expect((await store.reorderFolders(moved, target)).map((f) => f.name)).toEqual(expected);
    const after = await rawGet("quillet-images", "meta", "folders");
    expect(after === undefined || JSON.stringify(after) === JSON.stringify(before)).toBe(
      moved.toLowerCase() === target.toLowerCase(),
    );
  });

  it("stores colours in their case and refuses short ones", async () => {
    const store = await open();
    await store.createFolder("A");
    expect(await store.setFolderColor("a", "#AbCdEf")).toEqual([{ name: "A", color: "#AbCdEf" }]);
    await expect(store.setFolderColor("A", "#abc")).rejects.toThrow(imageMessages.badColor);
    await expect(store.setFolderColor("Z", "#abcdef")).rejects.toThrow(
      imageMessages.folderNotFound,
    );
  });

  it("renames a folder with its pictures, keeping colour and place", async () => {
    const store = await open();
    await store.createFolder("A");
    await store.createFolder("B");
    await store.setFolderColor("A", "#112233");
    const meta = await store.add(png(), "t", "A");
    now += 50;
    expect(await store.renameFolder("a", "Alpha")).toEqual([
      { name: "Alpha", color: "#112233" },
      { name: "B" },
    ]);
    expect((await store.list())[0]).toMatchObject({ id: meta.id, folder: "Alpha", updatedAt: now });
    await expect(store.renameFolder("Alpha", "b")).rejects.toThrow(imageMessages.folderNameTaken);
    expect(await store.renameFolder("Alpha", "ALPHA")).toEqual([
      { name: "ALPHA", color: "#112233" },
      { name: "B" },
    ]);
  });

  it("unfiles every picture of a deleted folder, trashed ones too", async () => {
    const store = await open();
    await store.createFolder("A");
    const added = [];
    for (let i = 0; i < 3; i += 1) added.push(await store.add(png(), `p${i}`, "A"));
    const elsewhere = await store.add(png(), "other");
    await store.trash(added[0]!.id);
    now += 70;
    expect(await store.deleteFolder("A")).toEqual([]);
    const listed = await store.list();
    for (const meta of listed.filter((m) => m.id !== elsewhere.id)) {
      expect(meta).not.toHaveProperty("folder");
      expect(meta.updatedAt).toBe(now);
    }
    expect(listed.find((m) => m.id === elsewhere.id)!.updatedAt).toBe(elsewhere.updatedAt);
  });
});

describe("thumbnails", () => {
  it("makes one on first demand, keeps its type, and reads it back after that", async () => {
    let made = 0;
    thumbs = async () => {
      made += 1;
      return new Blob(["tiny"], { type: "image/png" });
    };
    const store = await open();
    const meta = await store.add(png(), "t");
    expect((await store.getThumb(meta.id)).type).toBe("image/png");
    const again = await store.getThumb(meta.id);
    expect(await again.text()).toBe("tiny");
    expect(made).toBe(1);
    expect(await rawGet("quillet-image-thumbs", "thumbs", meta.id)).toMatchObject({
      type: "image/png",
    });
  });

  it.each([
    ["no thumbnail", async () => undefined],
    ["a failing maker", () => Promise.reject(new Error("no canvas"))],
  ])("shows the picture itself with %s and stores nothing", async (_, maker) => {
    thumbs = maker as ImageStoreDeps["thumbnailMaker"];
    const store = await open();
    const meta = await store.add(png(33), "t");
    expect((await store.getThumb(meta.id)).size).toBe(33);
    expect(await rawCount("quillet-image-thumbs", "thumbs")).toBe(0);
  });
});

describe("tracking and the write gate", () => {
  it("waitForImageOps resolves at once when idle and waits for an add begun meanwhile", async () => {
    await waitForImageOps();
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const store = await openImageStore(KEY, {
      ...deps(),
      imageSize: async () => {
        await gate;
        return { width: 1, height: 1 };
      },
    });
    let waited = false;
    const adding = store.add(png(), "slow");
    const waiting = waitForImageOps().then(() => (waited = true));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(waited).toBe(false);
    release();
    await waiting;
    await expect(adding).resolves.toMatchObject({ title: "slow" });
  });

  it("closing writes waits for an add in flight, then refuses writes", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const store = await openImageStore(KEY, {
      ...deps(),
      imageSize: async () => {
        await gate;
        return { width: 1, height: 1 };
      },
    });
    const adding = store.add(png(), "in flight");
    const closing = closeWrites();
    release();
    await closing;
    await expect(adding).resolves.toMatchObject({ title: "in flight" });
    await expect(store.add(png(), "late")).rejects.toThrow(WRITES_CLOSED_MESSAGE);
    await expect(store.remove((await store.list())[0]!.id)).rejects.toThrow(WRITES_CLOSED_MESSAGE);
    expect(await store.list()).toHaveLength(1);
  });
});

describe("expiredImages", () => {
  const DAY = 86_400_000;
  const at = (deletedAt?: number) => ({ id: String(deletedAt), deletedAt }) as ImageMeta;
  it.each([
    [0, [at(0)], []],
    [7, [at(now0() - 7 * DAY)], []],
    [7, [at(now0() - 7 * DAY - 1)], [now0() - 7 * DAY - 1]],
    [30, [at(undefined), at(now0() - 31 * DAY)], [now0() - 31 * DAY]],
  ])("with %i days", (days, images, expected) => {
    expect(expiredImages(images, days, now0()).map((m) => m.deletedAt)).toEqual(expected);
  });
  function now0() {
    return 100 * DAY;
  }
});
