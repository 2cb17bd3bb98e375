import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { openTestImageStore, testPicture } from "../testing/pictureStore";
import { addBackStoredPictures, joinFolders, type SealedPictureRecords } from "./addBack";
import { BLOB_STORE, IMAGE_DB, MAX_IMAGE_FOLDERS, META_STORE } from "./records";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY = "the-device-key-text";

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function records(factory: IDBFactory): Promise<SealedPictureRecords> {
  const db = await request(factory.open(IMAGE_DB, 1));
  const tx = db.transaction([META_STORE, BLOB_STORE]);
  const meta = await request(tx.objectStore(META_STORE).getAll());
  const blobs = await request(tx.objectStore(BLOB_STORE).getAll());
  db.close();
  return { meta, blobs };
}

/** A new install's database holding exactly the records, as a restore would leave it. */
async function installed(
  result: { meta: readonly unknown[] },
  blobs: readonly unknown[],
): Promise<IDBFactory> {
  const factory = new IDBFactory();
  const open = factory.open(IMAGE_DB, 1);
  open.onupgradeneeded = () => {
    for (const store of [META_STORE, BLOB_STORE]) {
      open.result.createObjectStore(store, { keyPath: "id" });
    }
  };
  const db = await request(open);
  const tx = db.transaction([META_STORE, BLOB_STORE], "readwrite");
  for (const record of result.meta) tx.objectStore(META_STORE).put(record);
  for (const record of blobs) tx.objectStore(BLOB_STORE).put(record);
  await new Promise((resolve) => (tx.oncomplete = resolve));
  db.close();
  return factory;
}

async function bytesOf(blob: Blob): Promise<number[]> {
  return [...new Uint8Array(await blob.arrayBuffer())];
}

let factory: IDBFactory;
let ids: number;
const idMaker = () => `picture-${++ids}`;

beforeEach(() => {
  factory = new IDBFactory();
  ids = 0;
});

describe("adding stored pictures back to a backup's records", () => {
  it("keeps every stored picture the backup lacks, named, in its folder, beside the backup's", async () => {
    const store = await openTestImageStore(KEY, factory, { idMaker });
    await store.createFolder("报价单");
    await store.add(testPicture(1), "早的", "报价单");
    const backup = await records(factory);

    await store.rename("picture-1", "改过名的");
    await store.createFolder("发票");
    await store.add(testPicture(2), "后加的", "发票");
    await store.add(testPicture(3), "没归类的");
    await store.trash("picture-3");
    const stored = await records(factory);

    const added = await addBackStoredPictures(KEY, backup, stored);
    expect([added.kept, added.unreadable]).toEqual([2, 0]);
    const restored = await openTestImageStore(
      KEY,
      await installed(added, [...backup.blobs, ...added.blobs]),
    );
    const pictures = await restored.list();
    expect(pictures.map((p) => [p.title, p.folder, p.deletedAt !== undefined]).sort()).toEqual([
      ["后加的", "发票", false],
      ["早的", "报价单", false],
      ["没归类的", undefined, true],
    ]);
    expect((await restored.listFolders()).map((f) => f.name)).toEqual(["报价单", "发票"]);
    expect(await bytesOf(await restored.getBlob("picture-2"))).toEqual(Array(16).fill(2));
  });

  it("seals kept pictures again under the backup's salt, so both kinds open", async () => {
    const first = await openTestImageStore(KEY, factory, { idMaker });
    await first.add(testPicture(1), "备份里的");
    const backup = await records(factory);
    // The picture database was lost on its own since: a new salt, the same device key.
    factory = new IDBFactory();
    const second = await openTestImageStore(KEY, factory, { idMaker });
    await second.createFolder("新目录");
    await second.add(testPicture(2), "新的", "新目录");
    const stored = await records(factory);

    const added = await addBackStoredPictures(KEY, backup, stored);
    expect(added.kept).toBe(1);
    const restored = await openTestImageStore(
      KEY,
      await installed(added, [...backup.blobs, ...added.blobs]),
    );
    expect((await restored.list()).map((p) => [p.title, p.folder]).sort()).toEqual([
      ["备份里的", undefined],
      ["新的", "新目录"],
    ]);
    expect(await bytesOf(await restored.getBlob("picture-2"))).toEqual(Array(16).fill(2));
    expect((await restored.listFolders()).map((f) => f.name)).toEqual(["新目录"]);
  });

  it("counts the stored pictures that do not open instead of keeping them", async () => {
    const store = await openTestImageStore(KEY, factory, { idMaker });
    await store.add(testPicture(1), "备份里的");
    const backup = await records(factory);
    await store.add(testPicture(2), "能打开的");
    // Sealed under another device key: the library could list nothing with it in.
    const other = await openTestImageStore("another-device-key", factory, { idMaker });
    await other.add(testPicture(3), "打不开的");
    const stored = await records(factory);

    const cases = [
      { key: KEY, kept: 1, unreadable: 1, titles: ["备份里的", "能打开的"] },
      { key: undefined, kept: 0, unreadable: 2, titles: ["备份里的"] },
    ];
    for (const c of cases) {
      const added = await addBackStoredPictures(c.key, backup, stored);
      expect([added.kept, added.unreadable], String(c.key)).toEqual([c.kept, c.unreadable]);
      const restored = await openTestImageStore(
        KEY,
        await installed(added, [...backup.blobs, ...added.blobs]),
      );
      expect((await restored.list()).map((p) => p.title).sort()).toEqual(c.titles);
    }
  });

  it("keeps a stored folder the backup lacks, even with no picture in it", async () => {
    const store = await openTestImageStore(KEY, factory, { idMaker });
    await store.add(testPicture(1), "备份里的");
    const backup = await records(factory);
    await store.createFolder("空目录");
    const added = await addBackStoredPictures(KEY, backup, await records(factory));
    expect([added.changed, added.kept]).toEqual([true, 0]);
    const restored = await openTestImageStore(KEY, await installed(added, backup.blobs));
    expect((await restored.list()).map((p) => p.title)).toEqual(["备份里的"]);
    expect((await restored.listFolders()).map((f) => f.name)).toEqual(["空目录"]);
  });

  it("takes a backup as it is when nothing is stored", async () => {
    const none = { meta: [], blobs: [] };
    expect(await addBackStoredPictures(KEY, none, none)).toEqual({
      meta: [],
      changed: false,
      blobs: [],
      kept: 0,
      unreadable: 0,
    });
  });
});

describe("joining folder lists", () => {
  it("appends the stored folders the backup lacks, by name in any case, up to the limit", () => {
    const named = (...names: string[]) => names.map((name) => ({ name }));
    expect(joinFolders(named("A", "b"), [{ name: "B", color: "#ff0000" }, { name: "c" }])).toEqual(
      named("A", "b", "c"),
    );
    const full = named(...Array.from({ length: MAX_IMAGE_FOLDERS - 1 }, (_, i) => `f${i}`));
    expect(
      joinFolders(full, named("x", "y"))
        .map((f) => f.name)
        .slice(-2),
    ).toEqual([`f${MAX_IMAGE_FOLDERS - 2}`, "x"]);
  });
});
