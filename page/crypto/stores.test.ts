import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { KEY_ACCOUNT_ITEMS, KEY_TOTP } from "../storage/storageKeys";
import { closeWrites, reopenWrites } from "../storage/writeGate";
import { openAccountItemStore } from "./accountItemStore";
import { fromBase64, toBase64 } from "./base64";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { openTotpStore, type TotpRecord } from "./totpStore";
import { VAULT_CHANGED_EVENT } from "./vaultChanged";

vi.mock("./params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY_TEXT = "account-key-text";
const items = (n: number, prefix = "item") =>
  Array.from({ length: n }, (_, i) => ({ id: `${prefix}-${i}`, label: `L${i}` }));
const account = (i: number, extra: Partial<TotpRecord> = {}): TotpRecord => ({
  id: `acc-${i}`,
  secret: `SECRET${i}`,
  issuer: "Issuer",
  name: `user${i}`,
  ...extra,
});

let storage: MemoryStorage;
let changes: number;

beforeEach(() => {
  storage = new MemoryStorage();
  changes = 0;
  const target = new EventTarget();
  target.addEventListener(VAULT_CHANGED_EVENT, () => {
    changes += 1;
  });
  vi.stubGlobal("window", target);
});

afterEach(() => {
  reopenWrites();
  vi.unstubAllGlobals();
});

describe("account item store", () => {
  it("appends new records and replaces existing ones in place", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.put({ id: "a" });
    await store.put({ id: "b" });
    await store.put({ id: "a", label: "again" } as { id: string });
    expect(await store.list()).toEqual([{ id: "a", label: "again" }, { id: "b" }]);
    expect(await store.remove("a")).toEqual([{ id: "b" }]);
    expect(changes).toBe(4);
  });

  it("admits one of two concurrent new records at 199, and replacements at 200", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.replaceAll(items(199));
    const results = await Promise.allSettled([
      store.put({ id: "new-1" }),
      store.put({ id: "new-2" }),
    ]);
    expect(results[0].status).toBe("fulfilled");
    expect(results[1]).toMatchObject({
      status: "rejected",
      reason: { message: "最多保存 200 条" },
    });
    const list = await store.list();
    expect(list).toHaveLength(200);
    expect(list.at(-1)).toEqual({ id: "new-1" });
    await expect(store.put({ id: "item-5" })).resolves.toHaveLength(200);
  });

  it("stores a replaceAll beyond the limit but admits no new record after it", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.replaceAll(items(250));
    expect(await store.list()).toHaveLength(250);
    await expect(store.put({ id: "new" })).rejects.toThrow("最多保存 200 条");
    await expect(store.put({ id: "item-0" })).resolves.toHaveLength(250);
  });

  it("writes nothing when update returns the list it was given", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.put({ id: "a" });
    const writes = storage.writes.length;
    const seen = changes;
    await store.update((list) => list);
    expect(storage.writes.length).toBe(writes);
    expect(changes).toBe(seen);
    await store.update((list) => [...list]);
    expect(storage.writes.length).toBe(writes + 1);
    expect(changes).toBe(seen + 1);
  });

  it("reuses the stored salt with a fresh IV on every write", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.put({ id: "a" });
    const first = JSON.parse(storage.getItem(KEY_ACCOUNT_ITEMS)!);
    await store.put({ id: "a" });
    const second = JSON.parse(storage.getItem(KEY_ACCOUNT_ITEMS)!);
    expect(Object.keys(first)).toEqual(["version", "salt", "iv", "ciphertext", "iterations"]);
    expect(fromBase64(first.salt)).toHaveLength(16);
    expect(fromBase64(first.iv)).toHaveLength(12);
    expect(second.salt).toBe(first.salt);
    expect(second.iv).not.toBe(first.iv);
    expect(second.ciphertext).not.toBe(first.ciphertext);
  });

  it("replaces a salt that is not 16 bytes on the next write", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.put({ id: "a" });
    // Re-seal the same plaintext under a 12-byte salt, as an older writer might have.
    const { sealBytes } = await import("./envelope");
    const { utf8 } = await import("./base64");
    const shortSalt = new Uint8Array(12).fill(3);
    const old = await sealBytes(
      utf8(JSON.stringify({ items: [{ id: "a" }] })),
      KEY_TEXT,
      shortSalt,
      utf8("quillet-vault-items:items"),
    );
    storage.setItem(KEY_ACCOUNT_ITEMS, JSON.stringify(old));
    expect(await store.list()).toEqual([{ id: "a" }]);
    await store.put({ id: "b" });
    const next = JSON.parse(storage.getItem(KEY_ACCOUNT_ITEMS)!);
    expect(next.salt).not.toBe(toBase64(shortSalt));
    expect(fromBase64(next.salt)).toHaveLength(16);
  });

  it("fails with its read message under another key text and writes nothing", async () => {
    await openAccountItemStore(KEY_TEXT, storage).put({ id: "a" });
    const stored = storage.getItem(KEY_ACCOUNT_ITEMS);
    const writes = storage.writes.length;
    const wrong = openAccountItemStore("another-key", storage);
    const message = "保险箱数据无法读取，数据没有改动";
    const failures = await Promise.allSettled([
      wrong.list(),
      wrong.put({ id: "b" }),
      wrong.remove("a"),
      wrong.update((list) => [...list]),
    ]);
    for (const failure of failures) {
      expect(failure).toMatchObject({ status: "rejected", reason: { message } });
      expect((failure as PromiseRejectedResult).reason.cause).toBeDefined();
    }
    expect(storage.writes.length).toBe(writes);
    expect(storage.getItem(KEY_ACCOUNT_ITEMS)).toBe(stored);
    await wrong.replaceAll([{ id: "fresh" }]);
    expect(await wrong.list()).toEqual([{ id: "fresh" }]);
  });

  it.each([
    ["unparsable text", "{not json"],
    ["an envelope without fields", "{}"],
  ])("fails to read %s", async (_, value) => {
    storage.setItem(KEY_ACCOUNT_ITEMS, value);
    await expect(openAccountItemStore(KEY_TEXT, storage).list()).rejects.toThrow(
      "保险箱数据无法读取，数据没有改动",
    );
  });

  it.each([["{}"], ["null"], ['{"items":{}}']])(
    "fails to read a plaintext %s without an item list",
    async (plaintext) => {
      const { sealBytes } = await import("./envelope");
      const { utf8 } = await import("./base64");
      const envelope = await sealBytes(
        utf8(plaintext),
        KEY_TEXT,
        new Uint8Array(16),
        utf8("quillet-vault-items:items"),
      );
      storage.setItem(KEY_ACCOUNT_ITEMS, JSON.stringify(envelope));
      const writes = storage.writes.length;
      await expect(openAccountItemStore(KEY_TEXT, storage).put({ id: "a" })).rejects.toThrow(
        "保险箱数据无法读取，数据没有改动",
      );
      expect(storage.writes.length).toBe(writes);
    },
  );

  it("does not open another store's envelope", async () => {
    await openTotpStore(KEY_TEXT, storage).add(account(1));
    storage.setItem(KEY_ACCOUNT_ITEMS, storage.getItem(KEY_TOTP)!);
    await expect(openAccountItemStore(KEY_TEXT, storage).list()).rejects.toThrow(
      "保险箱数据无法读取，数据没有改动",
    );
  });

  it("refuses writes while closed, keeps the stored value, and the queue goes on", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    await store.put({ id: "a" });
    const stored = storage.getItem(KEY_ACCOUNT_ITEMS);
    const seen = changes;
    await closeWrites();
    const refused = store.put({ id: "b" });
    const listed = store.list();
    await expect(refused).rejects.toMatchObject({
      name: "WritesClosedError",
      message: "正在从备份恢复，这次改动没有保存",
    });
    expect(await listed).toEqual([{ id: "a" }]);
    expect(storage.getItem(KEY_ACCOUNT_ITEMS)).toBe(stored);
    expect(changes).toBe(seen);
    reopenWrites();
    expect(await store.put({ id: "b" })).toEqual([{ id: "a" }, { id: "b" }]);
  });

  it("fails with the storage's error and sends no event when storing fails", async () => {
    const store = openAccountItemStore(KEY_TEXT, storage);
    const quota = new DOMException("full", "QuotaExceededError");
    vi.spyOn(storage, "setItem").mockImplementationOnce(() => {
      throw quota;
    });
    await expect(store.put({ id: "a" })).rejects.toBe(quota);
    expect(changes).toBe(0);
    expect(await store.list()).toEqual([]);
  });
});

describe("one-time-code store", () => {
  it("refuses a 31st account even when some are trashed, but put still appends", async () => {
    const store = openTotpStore(KEY_TEXT, storage);
    const thirty = Array.from({ length: 30 }, (_, i) =>
      account(i, i < 5 ? ({ deletedAt: 1 } as Partial<TotpRecord>) : {}),
    );
    await store.replaceAll(thirty);
    await expect(store.add(account(30))).rejects.toThrow("最多保存 30 个账号");
    expect(await store.put(account(30))).toHaveLength(31);
  });

  it("refuses an account with the same secret, issuer and name", async () => {
    const store = openTotpStore(KEY_TEXT, storage);
    await store.add(account(1));
    await expect(store.add(account(1, { id: "other" }))).rejects.toThrow("这个账号已经添加过了");
    await expect(store.add(account(1, { id: "other", name: "User1" }))).resolves.toHaveLength(2);
  });

  it("runs the next queued task after a refused one", async () => {
    const store = openTotpStore(KEY_TEXT, storage);
    const results = await Promise.allSettled([
      store.add(account(1)),
      store.add(account(1, { id: "dup" })),
      store.add(account(2)),
    ]);
    expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
    expect((await store.list()).map((a) => a.id)).toEqual(["acc-1", "acc-2"]);
  });

  it("fails with its own read message", async () => {
    await openTotpStore(KEY_TEXT, storage).add(account(1));
    await expect(openTotpStore("wrong", storage).list()).rejects.toThrow(
      "验证码数据无法读取，数据没有改动",
    );
  });
});
