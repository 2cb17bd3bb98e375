import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../crypto/accountItemStore";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { openTotpStore } from "../crypto/totpStore";
import { KEY_ACCOUNT_ITEMS, KEY_TOTP, KEY_VAULT_SAMPLES } from "../storage/storageKeys";
import { buildAccountEntries } from "./entries";
import { deleteAccountEntry, patchAccountEntry } from "./operations";
import { validatePayment } from "./payment";
import { addSamples, listRemovableSamples, removeSamples } from "./samples";
import type { TotpAccount } from "./totp/account";
import type { AccountItem, PaymentEntry } from "./types";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY = "account-key";
let storage: MemoryStorage;
const items = () => openAccountItemStore<AccountItem>(KEY, storage);
const codes = () => openTotpStore<TotpAccount>(KEY, storage);

beforeEach(() => {
  storage = new MemoryStorage();
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("samples", () => {
  it("are added once, set the flag, and make sound entries", async () => {
    expect(await addSamples(KEY, storage, 1000)).toEqual({ added: 5 });
    expect(storage.getItem(KEY_VAULT_SAMPLES)).toBe("1");
    const writes = storage.writes.length;
    expect(await addSamples(KEY, storage, 2000)).toEqual({ added: 0 });
    expect(storage.writes.length).toBe(writes + 1); // the flag only

    const list = await items().list();
    const payment = list.find((item) => item.id === "sample-payment") as PaymentEntry;
    expect(validatePayment(payment.kind, payment.name, payment.fields)).toEqual({});
    const { entries } = buildAccountEntries(list, await codes().list());
    expect(entries.map((entry) => [entry.target, entry.site.key])).toEqual([
      ["login:sample-login", "example.com"],
      ["payment:sample-payment", "payment"],
      ["apikey:sample-apikey", "name:example"],
      ["recovery:sample-recovery", "name:example.com"],
      ["totp:sample-totp", "name:example"],
    ]);
  });

  it("leave the flag unset when the addition fails", async () => {
    await items().replaceAll([]);
    await expect(addSamples("another key", storage)).rejects.toThrow("保险箱数据无法读取");
    expect(storage.getItem(KEY_VAULT_SAMPLES)).toBeNull();
  });

  it("are removed with their marks, keeping an edited login with its marks", async () => {
    await addSamples(KEY, storage, 1000);
    const list = await items().list();
    await items().replaceAll([
      ...list.map((item) => (item.id === "sample-login" ? { ...item, updatedAt: 5000 } : item)),
      {
        type: "login",
        id: "mine",
        name: "Mine",
        url: "",
        username: "u",
        password: "p",
        note: "",
        createdAt: 1,
        updatedAt: 1,
      },
      {
        type: "mark",
        id: "mark:login:sample-login",
        target: "login:sample-login",
        site: "x",
        updatedAt: 1,
      },
      {
        type: "mark",
        id: "mark:totp:sample-totp",
        target: "totp:sample-totp",
        site: "x",
        updatedAt: 1,
      },
      {
        type: "mark",
        id: "mark:apikey:sample-apikey",
        target: "apikey:sample-apikey",
        site: "x",
        updatedAt: 1,
      },
    ]);
    storage.removeItem(KEY_VAULT_SAMPLES);
    expect(await listRemovableSamples(KEY, storage)).toEqual([
      "【范例】美元电汇",
      "【范例】接口密钥",
      "【范例】恢复码",
      "Example 【范例】验证码",
    ]);
    expect(await removeSamples(KEY, storage)).toEqual({ removed: 4, keptEdited: 1 });
    expect((await items().list()).map((item) => item.id)).toEqual([
      "sample-login",
      "mine",
      "mark:login:sample-login",
    ]);
    expect(await codes().list()).toEqual([]);
    expect(storage.getItem(KEY_VAULT_SAMPLES)).toBe("1");
  });

  it("refuse a failing item check without touching either store", async () => {
    await addSamples(KEY, storage, 1000);
    const many = Array.from({ length: 21 }, (_, i) => ({
      type: "recovery" as const,
      id: `sample-x${i}`,
      name: "x",
      site: "",
      codes: ["1"],
      note: "",
      createdAt: 1,
      updatedAt: 1,
    }));
    await items().replaceAll(many);
    const before = [storage.getItem(KEY_ACCOUNT_ITEMS), storage.getItem(KEY_TOTP)];
    await expect(removeSamples(KEY, storage)).rejects.toThrow("清除范例的检查没通过，数据没有改动");
    expect([storage.getItem(KEY_ACCOUNT_ITEMS), storage.getItem(KEY_TOTP)]).toEqual(before);
  });

  it("put the codes back when the item store refuses the write", async () => {
    await addSamples(KEY, storage, 1000);
    const accountsBefore = await codes().list();
    const itemsText = storage.getItem(KEY_ACCOUNT_ITEMS);
    const setItem = storage.setItem.bind(storage);
    vi.spyOn(storage, "setItem").mockImplementation((key, value) => {
      if (key === KEY_ACCOUNT_ITEMS) throw new DOMException("quota", "QuotaExceededError");
      setItem(key, value);
    });
    await expect(removeSamples(KEY, storage)).rejects.toThrow("quota");
    expect(await codes().list()).toEqual(accountsBefore);
    expect(storage.getItem(KEY_ACCOUNT_ITEMS)).toBe(itemsText);
  });
});

describe("entry operations", () => {
  it("patch a record in place, removing fields set to undefined, and skip a record that is gone", async () => {
    await addSamples(KEY, storage, 1000);
    await patchAccountEntry(
      KEY,
      { id: "sample-login", tab: "login" },
      { pinned: true, trashedAt: 7 },
      storage,
    );
    await patchAccountEntry(KEY, { id: "sample-totp", tab: "totp" }, { lastUsedAt: 9 }, storage);
    await patchAccountEntry(
      KEY,
      { id: "sample-login", tab: "login" },
      { trashedAt: undefined },
      storage,
    );
    const login = (await items().list())[0];
    expect(login).toMatchObject({ id: "sample-login", pinned: true });
    expect("trashedAt" in login).toBe(false);
    expect((await codes().list())[0].lastUsedAt).toBe(9);

    const writes = storage.writes.length;
    await patchAccountEntry(KEY, { id: "gone", tab: "login" }, { pinned: true }, storage);
    expect(storage.writes.length).toBe(writes);
  });

  it("delete a record and its mark", async () => {
    await addSamples(KEY, storage, 1000);
    await items().put({
      type: "mark",
      id: "mark:totp:sample-totp",
      target: "totp:sample-totp",
      site: "x",
      updatedAt: 1,
    });
    await deleteAccountEntry(
      KEY,
      { id: "sample-totp", tab: "totp", target: "totp:sample-totp" },
      storage,
    );
    expect(await codes().list()).toEqual([]);
    expect((await items().list()).some((item) => item.id === "mark:totp:sample-totp")).toBe(false);
    await deleteAccountEntry(
      KEY,
      {
        id: "sample-login",
        tab: "login",
        target: "login:sample-login",
      },
      storage,
    );
    expect((await items().list()).map((item) => item.id)).not.toContain("sample-login");
  });
});
