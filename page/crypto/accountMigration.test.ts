import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_ACCOUNT_PREMIGRATION,
  KEY_SITE_ICONS,
  KEY_TOTP,
} from "../storage/storageKeys";
import { reopenWrites } from "../storage/writeGate";
import { lockPhase, lockStatus } from "./accountLock";
import { openAccountItemStore } from "./accountItemStore";
import {
  disableAccountEncryption,
  enableAccountEncryption,
  resumeMigration,
} from "./accountMigration";
import { readAccountStores, snapshotAccountKeys } from "./accountStores";
import { unlockWithPassword, writeEncryptedLock } from "./encryptedLock";
import { newDataKey } from "./lockWrap";
import { MIGRATION_RUNNING_MESSAGE } from "./migrationGate";
import { countPremigrationUnlock, readPremigrationCopy } from "./premigration";
import { writeSiteIcons } from "./siteIconCache";
import { writeStoreValue } from "./storeCodec";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { openTotpStore } from "./totpStore";

vi.mock("./params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./params")>()),
  PBKDF2_ITERATIONS: 1000,
  LOCK_WRAP_ITERATIONS: 1000,
}));

const DEVICE_KEY = "ZGV2aWNlLWtleS1kZXZpY2Uta2V5LWRldmljZS1rZXk=";
const PASSWORD = "账号页的新密码八";
const ITEMS = [
  { id: "login-1", type: "login", name: "Mail", password: "p1" },
  { id: "pay-1", type: "payment", name: "Wire" },
];
const TOTP = [{ id: "t1", secret: "JBSWY3DPEHPK3PXP", issuer: "Example", name: "me" }];
const ICONS = { "example.com": { at: 5, data: "png" }, "mail.example": { at: 9, data: "ico" } };

/** Storage whose setItem of one key fails while armed, as a full quota does. */
class FailingStorage extends MemoryStorage {
  failKey = "";
  readonly quotaError = new DOMException("quota exceeded", "QuotaExceededError");
  onSet?: (key: string) => void;

  override setItem(key: string, value: string): void {
    this.onSet?.(key);
    if (key === this.failKey) throw this.quotaError;
    super.setItem(key, value);
  }
}

let storage: FailingStorage;

async function seed(keyText = DEVICE_KEY, icons: Record<string, unknown> = ICONS): Promise<void> {
  await openAccountItemStore(keyText, storage).replaceAll(ITEMS);
  await openTotpStore(keyText, storage).replaceAll(TOTP);
  await writeSiteIcons(keyText, icons as typeof ICONS, storage);
}

const storeTexts = () => snapshotAccountKeys(storage);

beforeEach(() => {
  storage = new FailingStorage();
  vi.stubGlobal("window", new EventTarget());
});

afterEach(() => {
  reopenWrites();
  vi.unstubAllGlobals();
});

describe("switch-on", () => {
  it("re-encrypts every store under the data key and keeps a copy of the old texts", async () => {
    await seed();
    const before = storeTexts();
    const { dataKey, recoveryCode } = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: " me@mail.cn " },
      storage,
      "session-0",
    );
    expect(recoveryCode).toMatch(/^[A-Z2-9]{4}(-[A-Z2-9]{4}){4}$/);
    expect(lockStatus(storage)).toBe("encrypted");
    expect(lockPhase(storage)).toBe("ready");
    expect(await unlockWithPassword(PASSWORD, storage)).toBe(dataKey);
    expect(await readAccountStores(dataKey, storage)).toEqual({
      items: ITEMS,
      totp: TOTP,
      icons: { "mail.example": ICONS["mail.example"], "example.com": ICONS["example.com"] },
    });
    await expect(openAccountItemStore(DEVICE_KEY, storage).list()).rejects.toThrow(
      "保险箱数据无法读取，数据没有改动",
    );
    expect(readPremigrationCopy(storage)).toMatchObject({
      version: 1,
      data: before,
      session: "session-0",
      unlocks: [],
    });
  });

  it.each([
    ["short password", "1234567", "密码至少 8 位"],
    ["existing encrypted lock", PASSWORD, "已经加密过了"],
  ])("refuses a %s", async (name, password, message) => {
    await seed();
    if (name === "existing encrypted lock") {
      await writeEncryptedLock("ready", newDataKey(), PASSWORD, "AAAA", "", storage);
    }
    const writes = storage.writes.length;
    await expect(
      enableAccountEncryption({ deviceKey: DEVICE_KEY, password, email: "" }, storage),
    ).rejects.toThrow(message);
    expect(storage.writes.length).toBe(writes);
  });

  it("switches on with an icon map beyond the cache's bounds and stores the bounded map", async () => {
    const icons: Record<string, { at: number; data: string }> = {};
    for (let i = 0; i < 301; i += 1)
      icons[`site-${i}.example`] = { at: (i * 7919) % 301, data: "" };
    await openAccountItemStore(DEVICE_KEY, storage).replaceAll(ITEMS);
    // As a restore or an older build leaves it: unsorted and one entry too many.
    await writeStoreValue(
      storage,
      { storageKey: KEY_SITE_ICONS, additionalData: "quillet-site-icons:icons" },
      DEVICE_KEY,
      { icons },
    );
    const { dataKey } = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: "" },
      storage,
    );
    const stored = (await readAccountStores(dataKey, storage)).icons;
    const times = Object.values(stored).map((entry) => (entry as { at: number }).at);
    expect(times).toHaveLength(300);
    expect(times).toEqual([...times].sort((a, b) => b - a));
    expect(times).not.toContain(0);
  });

  it("refuses other writers while it runs and still verifies step 2's contents", async () => {
    await seed();
    const late: Promise<unknown>[] = [];
    storage.onSet = (key) => {
      if (key !== KEY_ACCOUNT_PREMIGRATION || late.length > 0) return;
      late.push(
        openAccountItemStore<{ id: string; name: string }>(DEVICE_KEY, storage).put({
          id: "late",
          name: "Late",
        }),
      );
      late.push(writeSiteIcons(DEVICE_KEY, { "late.example": { at: 99, data: "" } }, storage));
      for (const write of late) write.catch(() => {});
    };
    const { dataKey } = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: "" },
      storage,
    );
    const results = await Promise.allSettled(late);
    expect(results.map((result) => result.status)).toEqual(["rejected", "rejected"]);
    for (const result of results) {
      expect((result as PromiseRejectedResult).reason.message).toBe(MIGRATION_RUNNING_MESSAGE);
    }
    const stores = await readAccountStores(dataKey, storage);
    expect(stores.items).toEqual(ITEMS);
    expect(stores.totp).toEqual(TOTP);
    expect(Object.keys(stores.icons).sort()).toEqual(["example.com", "mail.example"]);
  });

  it("stops before writing anything when the one-time-code store cannot be read", async () => {
    await seed();
    await openTotpStore("some other key", storage).replaceAll(TOTP);
    const writes = storage.writes.length;
    await expect(
      enableAccountEncryption({ deviceKey: DEVICE_KEY, password: PASSWORD, email: "" }, storage),
    ).rejects.toThrow("验证码数据无法读取，数据没有改动");
    expect(storage.writes.length).toBe(writes);
    expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBeNull();
    expect(storage.getItem(KEY_ACCOUNT_PREMIGRATION)).toBeNull();
  });

  it.each([
    ["no lock", null],
    ["a door lock", JSON.stringify({ version: 1, salt: "AAAA", hash: "AAAA", iterations: 1 })],
  ])("puts back %s and every store text when a store write fails", async (_name, lockText) => {
    await seed();
    if (lockText) storage.setItem(KEY_ACCOUNT_LOCK, lockText);
    const before = storeTexts();
    storage.failKey = KEY_TOTP;
    const failure = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: "" },
      storage,
    ).catch((error: unknown) => error as Error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("没能加密，数据和密码都没有改动");
    expect((failure as Error).cause).toBe(storage.quotaError);
    expect(storeTexts()).toEqual(before);
    expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBe(lockText);
    expect(storage.getItem(KEY_ACCOUNT_PREMIGRATION)).toBeNull();
  });

  it("keeps an earlier premigration copy when a later switch-on fails", async () => {
    await seed();
    storage.setItem(KEY_ACCOUNT_PREMIGRATION, '{"version":1,"data":{}}');
    storage.failKey = KEY_ACCOUNT_ITEMS;
    await expect(
      enableAccountEncryption({ deviceKey: DEVICE_KEY, password: PASSWORD, email: "" }, storage),
    ).rejects.toThrow("没能加密");
    expect(storage.getItem(KEY_ACCOUNT_PREMIGRATION)).toBe('{"version":1,"data":{}}');
  });
});

describe("resuming", () => {
  it("completes a switch-on cut off between the item and the one-time-code store", async () => {
    await seed();
    const dataKey = newDataKey();
    await writeEncryptedLock("migrating", dataKey, PASSWORD, "AAAA", "", storage);
    await openAccountItemStore(dataKey, storage).replaceAll(ITEMS);
    const unlocked = await unlockWithPassword(PASSWORD, storage);
    expect(unlocked).toBe(dataKey);
    await resumeMigration(DEVICE_KEY, dataKey, storage);
    expect(lockPhase(storage)).toBe("ready");
    const stores = await readAccountStores(dataKey, storage);
    expect(stores.items).toEqual(ITEMS);
    expect(stores.totp).toEqual(TOTP);
    expect(Object.keys(stores.icons)).toEqual(["mail.example", "example.com"]);
    await expect(openTotpStore(DEVICE_KEY, storage).list()).rejects.toThrow();
  });

  it("does nothing when the phase is ready", async () => {
    const dataKey = newDataKey();
    await writeEncryptedLock("ready", dataKey, PASSWORD, "AAAA", "", storage);
    const writes = storage.writes.length;
    await resumeMigration(DEVICE_KEY, dataKey, storage);
    expect(storage.writes.length).toBe(writes);
  });
});

describe("switch-off", () => {
  async function switchedOn(): Promise<string> {
    await seed();
    const { dataKey } = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: "" },
      storage,
    );
    return dataKey;
  }

  it("moves every store back under the device key, dropping empty stores' keys", async () => {
    const dataKey = await switchedOn();
    await openAccountItemStore(dataKey, storage).replaceAll([]);
    await writeSiteIcons(dataKey, {}, storage);
    expect(storage.getItem(KEY_ACCOUNT_ITEMS)).not.toBeNull();
    await disableAccountEncryption({ deviceKey: DEVICE_KEY, password: PASSWORD }, storage);
    expect(lockStatus(storage)).toBe("none");
    expect(storage.getItem(KEY_ACCOUNT_ITEMS)).toBeNull();
    expect(storage.getItem(KEY_SITE_ICONS)).toBeNull();
    expect(await openTotpStore(DEVICE_KEY, storage).list()).toEqual(TOTP);
    expect(readPremigrationCopy(storage)).not.toBeNull();
  });

  it("refuses a wrong password and writes nothing", async () => {
    await switchedOn();
    const writes = storage.writes.length;
    await expect(
      disableAccountEncryption({ deviceKey: DEVICE_KEY, password: "wrong password" }, storage),
    ).rejects.toThrow("现在的密码不对");
    expect(storage.writes.length).toBe(writes);
  });

  it("puts every store back and stays ready when a write fails", async () => {
    const dataKey = await switchedOn();
    const before = storeTexts();
    storage.failKey = KEY_SITE_ICONS;
    await expect(
      disableAccountEncryption({ deviceKey: DEVICE_KEY, password: PASSWORD }, storage),
    ).rejects.toThrow("没能关闭，数据没有改动");
    expect(storeTexts()).toEqual(before);
    expect(lockPhase(storage)).toBe("ready");
    expect((await readAccountStores(dataKey, storage)).items).toEqual(ITEMS);
  });
});

describe("premigration copy", () => {
  it("goes at the third distinct later page load that read every store", async () => {
    await seed();
    const { dataKey } = await enableAccountEncryption(
      { deviceKey: DEVICE_KEY, password: PASSWORD, email: "" },
      storage,
      "s0",
    );
    const count = (session: string, key = dataKey) =>
      countPremigrationUnlock(key, storage, session);
    expect(await count("s0")).toBe("same-session");
    expect(await count("s1", DEVICE_KEY)).toBe("unreadable");
    expect(await count("s1")).toBe("counted");
    expect(await count("s1")).toBe("already-counted");
    expect(await count("s2")).toBe("counted");
    expect(readPremigrationCopy(storage)?.unlocks).toEqual(["s1", "s2"]);
    expect(await count("s3")).toBe("deleted");
    expect(storage.getItem(KEY_ACCOUNT_PREMIGRATION)).toBeNull();
    expect(await count("s4")).toBe("none");
  });

  it.each([
    ["pending", "migrating", '{"version":1,"data":{},"session":"s0","unlocks":[]}'],
    ["unreadable", "ready", '{"version":1,"session":"s0"}'],
    ["unreadable", "ready", "[1,2]"],
  ] as const)("is %s with phase %s and copy %s", async (result, phase, copy) => {
    const dataKey = newDataKey();
    await writeEncryptedLock(phase, dataKey, PASSWORD, "AAAA", "", storage);
    storage.setItem(KEY_ACCOUNT_PREMIGRATION, copy);
    expect(await countPremigrationUnlock(dataKey, storage, "s1")).toBe(result);
  });
});
