import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newDeviceKey, readDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { unwrapText, wrapText } from "../../crypto/wrappedText";
import { encryptVault, readVault } from "../../vault/vaultEnvelope";
import { DebouncedWriter } from "../../vault/debouncedWriter";
import { normalizeVault } from "../../vault/document";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_ACCOUNT_PREMIGRATION,
  KEY_AI_KEY_WEB,
  KEY_AUTO_BACKUP_LAST_ERROR,
  KEY_DEVICE_KEY,
  KEY_THEME,
  KEY_TINIFY_KEY,
  KEY_VAULT,
  KEY_WEB_BACKUPS,
} from "../../storage/storageKeys";
import {
  assertWritesOpen,
  registerFlusher,
  reopenWrites,
  WritesClosedError,
  writesClosed,
} from "../../storage/writeGate";
import {
  CAUSE_KEY_STORE,
  CAUSE_NO_SPACE,
  SAFETY_COPY_FIRST,
  WRONG_PASSWORD,
  WRONG_SNAPSHOT,
} from "../errors";
import { takeDailySnapshot } from "../daily/dailySnapshot";
import { DamagingIndexedDb } from "../../vault/testing/damagingIndexedDb";
import {
  openFullBackup,
  parseFullBackup,
  fullBackupParts,
  sealFullBackup,
} from "../full/fullBackupFile";
import { inTransaction, openDatabase } from "../idb";
import {
  judgeLeftoverCopy,
  keepStoredOverLeftoverCopy,
  putBackCutOffRestore,
  restoreSafetyCopy,
  restoreSnapshot,
} from "./restore";
import {
  LEFTOVER_UNKNOWN,
  restoreBrokenText,
  rolledBackText,
  safetyCopyFailedText,
} from "./restoreWords";
import { hasSafetyCopy, putSafetyCopy, SAFETY_COPY_DB, SAFETY_COPY_STORE } from "./safetyCopy";
import { IMAGES_DB, THUMBS_DB, type DataSnapshot } from "../snapshot/snapshot";
import { applySnapshot, takeSnapshot } from "../snapshot/takeSnapshot";
import { storageMirror } from "../../vault/storageMirror";
import { FakeMirrorShell } from "../../vault/testing/fakeMirror";
import { bytes, readDatabase, seedPictures } from "../testing/pictures";
import { doorLockRecord } from "../../crypto/testing/doorLock";

// While set, no wrapping key can be read or stored, as when the key database does not open.
const keyDatabase = vi.hoisted(() => ({ broken: false }));
vi.mock("../../crypto/wrappingKey", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../crypto/wrappingKey")>();
  return {
    ...real,
    getWrappingKey: (create: boolean) =>
      keyDatabase.broken
        ? Promise.reject(new DOMException("Unable to open database file on disk", "UnknownError"))
        : real.getWrappingKey(create),
  };
});

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
  FULL_BACKUP_ITERATIONS: 1000,
}));

/** Local storage whose setItem fails while armed: once at the n-th call, or from then on. */
class FailingStorage extends MemoryStorage {
  private countdown = 0;
  private always = false;

  failAt(call: number): void {
    this.countdown = call;
  }

  failFromNow(on: boolean): void {
    this.always = on;
  }

  override setItem(key: string, value: string): void {
    if (this.always || (this.countdown > 0 && --this.countdown === 0)) {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    super.setItem(key, value);
  }
}

const PASSWORD = "correct horse";
const deviceKey = newDeviceKey();
let storage: FailingStorage;

const pictures = {
  meta: [
    { id: "settings", salt: "c2FsdHNhbHRzYWx0c2FsdA==" },
    { id: "folders", iv: "aXY=", ciphertext: "Zm9sZGVycw==" },
    { id: "p1", iv: "aXY=", ciphertext: "bWV0YQ==" },
  ],
  blobs: [{ id: "p1", iv: "aXY=", ciphertext: bytes(1, 2, 3, 250) }],
  thumbs: [{ id: "p1", bytes: bytes(9, 8, 7), type: "image/webp" }],
};

/** An install with a vault, both wrapped secrets, a few settings and one picture. */
async function seedInstall(): Promise<void> {
  await writeDeviceKey(deviceKey, storage);
  const vault = normalizeVault({
    items: [{ id: "s1", kind: "snippet", label: "Hi", secret: "Hello" }],
  });
  storage.setItem(KEY_VAULT, JSON.stringify(await encryptVault(vault, deviceKey)));
  storage.setItem(KEY_TINIFY_KEY, await wrapText("own-tinify", KEY_TINIFY_KEY));
  storage.setItem(KEY_THEME, "dark");
  storage.setItem(KEY_ACCOUNT_PREMIGRATION, "copy before migration");
  storage.setItem(KEY_AUTO_BACKUP_LAST_ERROR, "disk full");
  storage.setItem(KEY_AI_KEY_WEB, "web ai key");
  storage.setItem(KEY_WEB_BACKUPS, "[]");
  storage.setItem("other-app", "untouched");
  await seedPictures(pictures);
}

function plainKeys(): Record<string, string> {
  const out: Record<string, string> = {};
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i)!;
    if (key !== KEY_DEVICE_KEY && key !== KEY_TINIFY_KEY) out[key] = storage.getItem(key)!;
  }
  return out;
}

async function pictureState() {
  return { images: await readDatabase(IMAGES_DB), thumbs: await readDatabase(THUMBS_DB) };
}

/** A sealed full backup of the install as it is now, opened again. */
async function fullBackupNow(): Promise<DataSnapshot> {
  const file = await sealFullBackup(await takeSnapshot("full-backup-file"), PASSWORD);
  return openFullBackup(parseFullBackup(fullBackupParts(file).join("")), PASSWORD);
}

beforeEach(() => {
  storage = new FailingStorage();
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", storage);
});

afterEach(() => {
  keyDatabase.broken = false;
  reopenWrites();
  vi.unstubAllGlobals();
});

describe("full backup and restore", () => {
  it("restores on the same install: every collected key and picture, last error kept, premigration copy gone", async () => {
    await seedInstall();
    const before = plainKeys();
    const picturesBefore = await pictureState();
    const backup = await fullBackupNow();
    expect(backup.localStorage[KEY_DEVICE_KEY]).toBe(deviceKey);
    expect(backup.localStorage[KEY_TINIFY_KEY]).toBe("own-tinify");

    storage.setItem(KEY_THEME, "light");
    storage.setItem("quillet.added-later", "1");
    storage.setItem(KEY_AUTO_BACKUP_LAST_ERROR, "newer failure");
    await seedPictures({ meta: [{ id: "p2", iv: "aXY=", ciphertext: "eA==" }] });

    await restoreSnapshot(backup);

    const { [KEY_ACCOUNT_PREMIGRATION]: _gone, ...expected } = before;
    expect(plainKeys()).toEqual({ ...expected, [KEY_AUTO_BACKUP_LAST_ERROR]: "newer failure" });
    expect(await readDeviceKey()).toBe(deviceKey);
    expect(await unwrapText(storage.getItem(KEY_TINIFY_KEY)!, KEY_TINIFY_KEY)).toBe("own-tinify");
    expect(await pictureState()).toEqual(picturesBefore);
    expect(writesClosed()).toBe(true);
    expect(await hasSafetyCopy()).toBe(false);
  });

  it("restores on a fresh install: both secrets are wrapped under its own key and the vault opens", async () => {
    await seedInstall();
    const backup = await fullBackupNow();

    storage = new FailingStorage();
    vi.stubGlobal("indexedDB", new IDBFactory());
    vi.stubGlobal("localStorage", storage);
    await restoreSnapshot(backup);

    const { data } = await readVault(storage);
    expect(data.items.map((item) => item.label)).toEqual(["Hi"]);
    expect(await readDeviceKey(storage)).toBe(deviceKey);
    expect(await unwrapText(storage.getItem(KEY_TINIFY_KEY)!, KEY_TINIFY_KEY)).toBe("own-tinify");
    const blob = (await readDatabase(IMAGES_DB))!.blobs[0] as { ciphertext: ArrayBuffer };
    expect([...new Uint8Array(blob.ciphertext)]).toEqual([1, 2, 3, 250]);
  });

  const huge = { iterations: 1_000_000_000 };
  const envelopeText = '{"version":1,"salt":"c2FsdA==","iv":"aXY=","ciphertext":"Y3Q=",';
  it.each([
    ["vault envelope", KEY_VAULT, envelopeText + '"iterations":1000000000}'],
    ["account store", KEY_ACCOUNT_ITEMS, envelopeText + '"iterations":0}'],
    [
      "a lock wrap",
      KEY_ACCOUNT_LOCK,
      JSON.stringify({ version: 2, wrapPw: huge, wrapRecovery: {} }),
    ],
    [
      "door lock record",
      KEY_ACCOUNT_LOCK,
      JSON.stringify({ version: 1, salt: "", hash: "", ...huge }),
    ],
  ])(
    "refuses a backup whose %s asks for a count beyond the file bound, replacing nothing",
    async (_case, key, text) => {
      await seedInstall();
      const backup = await fullBackupNow();
      const before = plainKeys();
      const picturesBefore = await pictureState();
      const refused = { ...backup, localStorage: { ...backup.localStorage, [key]: text } };

      await expect(restoreSnapshot(refused)).rejects.toThrow(WRONG_SNAPSHOT);
      expect(plainKeys()).toEqual(before);
      expect(await pictureState()).toEqual(picturesBefore);
      expect(await hasSafetyCopy()).toBe(false);
      expect(writesClosed()).toBe(false);
    },
  );

  it("changes nothing on a wrong password", async () => {
    await seedInstall();
    const file = await sealFullBackup(await takeSnapshot("full-backup-file"), PASSWORD);
    const writes = storage.writes.length;
    await expect(openFullBackup(file, "wrong password")).rejects.toThrow(WRONG_PASSWORD);
    expect(storage.writes.length).toBe(writes);
  });
});

describe("rollback", () => {
  async function restoreFailing(backup: DataSnapshot, message: string) {
    await expect(restoreSnapshot(backup)).rejects.toThrow(message);
  }

  /**
   * Changes since the backup: three records it sets again, and one it lacks, which its restore
   * removes before it writes any.
   */
  async function changeSinceBackup(): Promise<void> {
    storage.setItem(KEY_THEME, "light");
    storage.setItem(KEY_TINIFY_KEY, await wrapText("later-tinify", KEY_TINIFY_KEY));
    const later = normalizeVault({
      items: [{ id: "s2", kind: "snippet", label: "Later", secret: "Added later" }],
    });
    storage.setItem(KEY_VAULT, JSON.stringify(await encryptVault(later, deviceKey)));
    storage.setItem(KEY_ACCOUNT_ITEMS, "accounts added later");
  }

  it.each([1, 2, 3])("a write failing at call %i puts the old content back", async (call) => {
    await seedInstall();
    const backup = await fullBackupNow();
    await changeSinceBackup();
    const before = plainKeys();
    const deviceBefore = storage.getItem(KEY_DEVICE_KEY);
    const picturesBefore = await pictureState();

    storage.failAt(call);
    await restoreFailing(backup, rolledBackText(CAUSE_NO_SPACE));

    expect(plainKeys()).toEqual(before);
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe(deviceBefore);
    expect(await pictureState()).toEqual(picturesBefore);
    expect(await hasSafetyCopy()).toBe(false);
    expect(writesClosed()).toBe(false);
  });

  it("a restore the shell's mirror refuses is rolled back, and the mirror keeps what it held", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    storage.setItem(KEY_THEME, "light");
    const shell = new FakeMirrorShell();
    vi.stubGlobal("quilletDesktop", shell.bridge());
    // The start's check writes the first mirror from local storage.
    await storageMirror(storage)?.checked();
    const mirrored = shell.file()?.records;
    expect(mirrored?.[KEY_THEME]).toBe("light");
    const before = plainKeys();

    shell.failWith = "no-space";
    await restoreFailing(backup, rolledBackText(CAUSE_NO_SPACE));
    expect(plainKeys()).toEqual(before);
    expect(shell.file()?.records).toEqual(mirrored);
    expect(writesClosed()).toBe(false);

    shell.failWith = "";
    await restoreSnapshot(backup);
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");
  });

  it("a failing picture write leaves the old pictures", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    const picturesBefore = await pictureState();
    const broken: DataSnapshot = {
      ...backup,
      indexedDB: { ...backup.indexedDB, [IMAGES_DB]: { meta: [{ noId: true }], blobs: [] } },
    };
    // The engine's refusal of the record names no cause the user could act on.
    await restoreFailing(broken, rolledBackText(""));
    expect(await pictureState()).toEqual(picturesBefore);
    expect(writesClosed()).toBe(false);
  });

  it.each(["payload", "json"] as const)(
    "when the rollback fails too, writes stay closed, no new restore overwrites the %s safety copy, and it is applied later",
    async (form) => {
      await seedInstall();
      const backup = await fullBackupNow();
      await changeSinceBackup();
      const before = plainKeys();
      const picturesBefore = await pictureState();

      storage.failFromNow(true);
      await restoreFailing(backup, restoreBrokenText(CAUSE_NO_SPACE));
      expect(writesClosed()).toBe(true);
      expect(await hasSafetyCopy()).toBe(true);
      storage.failFromNow(false);

      if (form === "json") await rewriteSafetyCopyInEarlierForm();
      const copy = await readDatabase(SAFETY_COPY_DB);
      const writes = storage.writes.length;
      await expect(restoreSnapshot(backup)).rejects.toThrow(SAFETY_COPY_FIRST);
      expect(storage.writes.length).toBe(writes);
      expect(await readDatabase(SAFETY_COPY_DB)).toEqual(copy);
      expect(writesClosed()).toBe(true);

      expect(await restoreSafetyCopy()).toBe(true);
      // The pre-migration copy is in no snapshot, so only a rollback in place keeps it.
      const { [KEY_ACCOUNT_PREMIGRATION]: _spare, ...kept } = before;
      expect(plainKeys()).toEqual(kept);
      expect(await pictureState()).toEqual(picturesBefore);
      expect(await hasSafetyCopy()).toBe(false);
    },
  );
});

describe("the words a failed restore ends with", () => {
  it("says nothing changed when the replacement failed before it changed anything, and puts nothing back", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    const before = plainKeys();
    const picturesBefore = await pictureState();
    const broken: DataSnapshot = {
      ...backup,
      indexedDB: { [IMAGES_DB]: { meta: [{ noId: true }], blobs: [] } },
    };
    // A rollback would have to write local storage, which refuses every write now.
    storage.failFromNow(true);
    await expect(restoreSnapshot(broken)).rejects.toThrow(rolledBackText(""));
    storage.failFromNow(false);
    expect(plainKeys()).toEqual(before);
    expect(await pictureState()).toEqual(picturesBefore);
    expect(await hasSafetyCopy()).toBe(false);
    expect(writesClosed()).toBe(false);
  });

  it("fails a device key that cannot be stored here before anything is replaced", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    expect(backup.localStorage[KEY_DEVICE_KEY]).toBe(deviceKey);
    storage.setItem(KEY_THEME, "light");
    const before = plainKeys();
    const keyBefore = storage.getItem(KEY_DEVICE_KEY);
    const picturesBefore = await pictureState();
    const writes = storage.writes.length;

    keyDatabase.broken = true;
    await expect(restoreSnapshot(backup)).rejects.toThrow(rolledBackText(CAUSE_KEY_STORE));
    expect(storage.writes.length).toBe(writes);
    expect(plainKeys()).toEqual(before);
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe(keyBefore);
    expect(await pictureState()).toEqual(picturesBefore);
    expect(writesClosed()).toBe(false);
  });
});

describe("a copy left by a restore whose end nobody saw", () => {
  it("is dropped without a word when it holds today's records, the key wrapped anew included", async () => {
    await seedInstall();
    const copy = await takeSnapshot("page-storage");
    await writeDeviceKey(deviceKey, storage);
    expect(storage.getItem(KEY_DEVICE_KEY)).not.toBe(copy.localStorage[KEY_DEVICE_KEY]);
    await putSafetyCopy(copy);
    const before = plainKeys();

    expect(await judgeLeftoverCopy()).toBeNull();
    expect(await hasSafetyCopy()).toBe(false);
    expect(plainKeys()).toEqual(before);
  });

  it("says what putting it back replaces, and can be declined without losing today's records", async () => {
    await seedInstall();
    const copy = await takeSnapshot("page-storage");
    await putSafetyCopy({
      localStorage: { ...copy.localStorage, [KEY_THEME]: "light" },
      indexedDB: { [IMAGES_DB]: { meta: [], blobs: [] } },
    });
    const before = plainKeys();
    const picturesBefore = await pictureState();

    expect(await judgeLeftoverCopy()).toBe(
      "上一次导入没有完成，导入前的内容还留着一份。现在的图片、设置和它不一样：放回去会把这些换回导入前的样子，导入之后存下的改动会丢掉。",
    );
    expect(await hasSafetyCopy()).toBe(true);
    await expect(restoreSnapshot(copy)).rejects.toThrow(SAFETY_COPY_FIRST);

    await keepStoredOverLeftoverCopy();
    expect(await hasSafetyCopy()).toBe(false);
    expect(plainKeys()).toEqual(before);
    expect(await pictureState()).toEqual(picturesBefore);
    await restoreSnapshot(await fullBackupNow());
  });

  it("that does not read is offered all the same, so that it can be dropped", async () => {
    await putSafetyCopy();
    const db = await openDatabase(SAFETY_COPY_DB, 1, () => {});
    await inTransaction(db, [SAFETY_COPY_STORE], "readwrite", (tx) => {
      tx.objectStore(SAFETY_COPY_STORE).put({ id: "last", json: "not json" });
    });
    db.close();
    expect(await judgeLeftoverCopy()).toBe(LEFTOVER_UNKNOWN);
    await keepStoredOverLeftoverCopy();
    expect(await judgeLeftoverCopy()).toBeNull();
  });
});

describe("a restore cut off while it replaced the records", () => {
  /** The install seeded and copied aside, then its records half replaced as a kill leaves them. */
  async function cutOff(left: Record<string, string>) {
    await seedInstall();
    const copy = { snapshot: await takeSnapshot("page-storage"), pictures: await pictureState() };
    await putSafetyCopy(copy.snapshot);
    storage.clear();
    await seedPictures({ meta: [], blobs: [], thumbs: [] });
    for (const [key, value] of Object.entries(left)) storage.setItem(key, value);
    return copy;
  }

  it("is put back at start, pictures included, and its copy goes", async () => {
    const copy = await cutOff({ [KEY_THEME]: "light" });
    expect(await putBackCutOffRestore(storage)).toBe(true);
    expect(await takeSnapshot("page-storage")).toEqual(copy.snapshot);
    expect(await pictureState()).toEqual(copy.pictures);
    expect(await hasSafetyCopy()).toBe(false);
  });

  it("over a password-guarded account area waits for the dialog, which asks the password", async () => {
    await cutOff({ [KEY_ACCOUNT_LOCK]: doorLockRecord(PASSWORD), [KEY_ACCOUNT_ITEMS]: "items" });
    expect(await putBackCutOffRestore(storage)).toBe(false);
    expect(storage.getItem(KEY_VAULT)).toBeNull();
    expect(await hasSafetyCopy()).toBe(true);
  });

  it("puts nothing back where no restore left a copy", async () => {
    expect(await putBackCutOffRestore(storage)).toBe(false);
    expect(storage.length).toBe(0);
  });
});

describe("databases that do not open", () => {
  let engine: DamagingIndexedDb;
  beforeEach(() => {
    engine = new DamagingIndexedDb();
    vi.stubGlobal("indexedDB", engine.factory());
  });

  it("restores over damaged picture and safety-copy databases, which hold nothing that opens", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    const picturesInBackup = await pictureState();
    for (const name of [IMAGES_DB, THUMBS_DB, SAFETY_COPY_DB]) engine.damaged.add(name);
    await putSafetyCopy(await takeSnapshot("page-storage"));
    engine.damaged.add(SAFETY_COPY_DB);
    expect(await judgeLeftoverCopy()).toBeNull();

    await restoreSnapshot(backup);
    expect(engine.damaged.size).toBe(0);
    expect((await pictureState()).images).toEqual(picturesInBackup.images);
    expect(await readDeviceKey()).toBe(deviceKey);
  });

  it("deletes nothing on a full disk, and says the disk is full", async () => {
    await seedInstall();
    const backup = await fullBackupNow();
    const picturesBefore = await pictureState();
    engine.full = true;
    await expect(restoreSnapshot(backup)).rejects.toThrow(safetyCopyFailedText(CAUSE_NO_SPACE));
    engine.full = false;
    expect(await pictureState()).toEqual(picturesBefore);
    expect(writesClosed()).toBe(false);
  });

  it("never leaves a damaged picture database out of a backup unsaid", async () => {
    await seedInstall();
    engine.damaged.add(IMAGES_DB);
    await expect(takeDailySnapshot()).rejects.toThrow("本机保存图片的数据已损坏");
    await expect(takeSnapshot("full-backup-file")).rejects.toThrow("本机保存图片的数据已损坏");
    // The copy a restore keeps in the page's storage has nothing to keep of it.
    expect((await takeSnapshot("page-storage")).indexedDB[IMAGES_DB]).toBeUndefined();
  });
});

/** Turns the stored {id, payload} record into the earlier {id, json} form. */
async function rewriteSafetyCopyInEarlierForm(): Promise<void> {
  const db = await openDatabase(SAFETY_COPY_DB, 1, () => {});
  try {
    await inTransaction(db, [SAFETY_COPY_STORE], "readwrite", (tx) => {
      const store = tx.objectStore(SAFETY_COPY_STORE);
      const get = store.get("last");
      get.onsuccess = () => {
        const record = get.result as { payload: DataSnapshot };
        store.put({ id: "earlier", json: JSON.stringify(record.payload) });
        store.delete("last");
      };
    });
  } finally {
    db.close();
  }
}

describe("restoreSafetyCopy", () => {
  it("gives false and leaves writes open when there is no copy", async () => {
    expect(await restoreSafetyCopy()).toBe(false);
    expect(writesClosed()).toBe(false);
  });

  it("writes a pending debounced change before it applies, and nothing after", async () => {
    await seedInstall();
    const snapshot = await takeSnapshot("page-storage");
    // Leave a copy as an interrupted restore would.
    await putSafetyCopy(snapshot);

    const errors: unknown[] = [];
    const writer = new DebouncedWriter({
      write: async () => {
        assertWritesOpen();
        storage.setItem(KEY_VAULT, "written by the pending change");
      },
      onError: (error) => errors.push(error),
      delayMs: 60_000,
    });
    const unregister = registerFlusher(() => writer.flush());
    try {
      writer.markDirty();
      const writesBefore = storage.writes.length;
      expect(await restoreSafetyCopy()).toBe(true);

      const restoreWrites = storage.writes.slice(writesBefore);
      expect(restoreWrites[0]).toEqual([KEY_VAULT, "written by the pending change"]);
      expect(storage.getItem(KEY_VAULT)).toBe(snapshot.localStorage[KEY_VAULT]);

      const after = storage.writes.length;
      writer.markDirty();
      await writer.flush();
      expect(errors).toEqual([expect.any(WritesClosedError)]);
      expect(storage.writes.length).toBe(after);
    } finally {
      writer.cancel();
      unregister();
    }
  });
});

describe("picture databases", () => {
  it("recreates a store-less database when the snapshot holds pictures for it", async () => {
    await new Promise<void>((resolve, reject) => {
      const request = indexedDB.open(IMAGES_DB);
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    });
    const snapshot: DataSnapshot = {
      localStorage: {},
      indexedDB: {
        [IMAGES_DB]: { meta: [{ id: "p1", iv: "aXY=", ciphertext: "eA==" }], blobs: [] },
      },
    };
    await restoreSnapshot(snapshot);
    const images = await readDatabase(IMAGES_DB);
    expect(images?.meta).toEqual([{ id: "p1", iv: "aXY=", ciphertext: "eA==" }]);
    expect(images?.blobs).toEqual([]);
  });

  it("creates no picture database when the web view cannot list them", async () => {
    const factory = indexedDB;
    vi.spyOn(factory, "databases").mockRejectedValue(new Error("not supported"));
    const snapshot = await takeSnapshot("page-storage");
    expect(snapshot.indexedDB).toEqual({});
    await applySnapshot({ localStorage: {}, indexedDB: {} });
    vi.mocked(factory.databases).mockRestore();
    const names = (await factory.databases()).map((info) => info.name);
    expect(names).not.toContain(IMAGES_DB);
    expect(names).not.toContain(THUMBS_DB);
  });
});
