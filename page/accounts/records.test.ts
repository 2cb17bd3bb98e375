import { beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../crypto/accountItemStore";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { openTotpStore } from "../crypto/totpStore";
import { saveSiteOverride, setEntriesTrashed } from "./page/listActions";
import { buildAccountEntries } from "./entries";
import { deleteAccountEntry, patchAccountEntry } from "./operations";
import { isAccountItem, isTotpAccount } from "./records";
import { addSamples, removeSamples } from "./samples";
import { wellFormedLogin, wellFormedTotpAccount } from "./testing/records";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const times = { createdAt: 1, updatedAt: 1 };
const login = wellFormedLogin;
const payment = { type: "payment", id: "p1", kind: "bank", name: "USD", fields: {}, ...times };
const apiKey = {
  type: "apikey",
  id: "k1",
  name: "CI",
  service: "",
  key: "k",
  secret: "",
  endpoint: "",
  expires: "",
  ...times,
};
const recovery = {
  type: "recovery",
  id: "r1",
  name: "Codes",
  site: "",
  codes: ["a"],
  note: "",
  ...times,
};
const mark = { type: "mark", id: "mark:login:l1", target: "login:l1", site: "x", updatedAt: 1 };
const account = wellFormedTotpAccount;

const without = (record: object, field: string) =>
  Object.fromEntries(Object.entries(record).filter(([name]) => name !== field));

describe("record checks", () => {
  it("pass every well-formed record kind", () => {
    for (const record of [login, payment, apiKey, recovery, mark]) {
      expect(isAccountItem(record)).toBe(true);
    }
    expect(isTotpAccount(account)).toBe(true);
  });

  const malformedItems: [string, unknown][] = [
    ["nothing", null],
    ["a number", 7],
    ["a list", [login]],
    ["a type of no kind", { ...login, type: "note" }],
    ["a login without a title", without(login, "name")],
    ["a login without a password", without(login, "password")],
    ["a login with an id that is not text", { ...login, id: 5 }],
    ["a login with a text trash time", { ...login, trashedAt: "yesterday" }],
    ["a payment without fields", without(payment, "fields")],
    ["a payment with a field that is not text", { ...payment, fields: { account: 12 } }],
    ["an API key without its key", without(apiKey, "key")],
    ["a recovery entry without site", without(recovery, "site")],
    ["a recovery entry without codes", without(recovery, "codes")],
    ["a recovery entry with a code that is not text", { ...recovery, codes: [1] }],
    ["a mark without target", without(mark, "target")],
    ["a mark whose id is not its target's", { ...mark, id: "mark:login:other" }],
  ];
  it.each(malformedItems)("refuse %s as an account item", (_, record) => {
    expect(isAccountItem(record)).toBe(false);
  });

  const malformedAccounts: [string, unknown][] = [
    ["nothing", null],
    ["an account without secret", without(account, "secret")],
    ["an account with a short secret", { ...account, secret: "ABC" }],
    ["an account of 9 digits", { ...account, digits: 9 }],
    ["an account of period 0", { ...account, period: 0 }],
    ["an account of an unknown algorithm", { ...account, algorithm: "MD5" }],
    ["an account without name", without(account, "name")],
  ];
  it.each(malformedAccounts)("refuse %s as a one-time-code account", (_, record) => {
    expect(isTotpAccount(record)).toBe(false);
  });

  it("leave malformed records out of the list and count them", () => {
    const built = buildAccountEntries(
      [login, ...malformedItems.map(([, record]) => record)],
      [account, null, without(account, "secret")],
    );
    expect([...built.entries, ...built.trashed].map((entry) => entry.id)).toEqual(["l1", "t1"]);
    expect(built.skipped).toBe(malformedItems.length + 2);
  });
});

describe("malformed stored records", () => {
  const KEY = "account-key";
  let storage: MemoryStorage;
  const badItems = [null, without(recovery, "codes"), { ...login, id: "l2", name: 3 }];
  const badAccounts = [7, { ...account, id: "t2", digits: 0 }];

  beforeEach(async () => {
    storage = new MemoryStorage();
    storage.setItem("quillet.vault.samples.v2", "1");
    await openAccountItemStore(KEY, storage).replaceAll([login, ...badItems] as never);
    await openTotpStore(KEY, storage).replaceAll([account, ...badAccounts] as never);
  });

  it("survive every list action, the samples and deletions, unchanged", async () => {
    await addSamples(KEY, storage, 5);
    await patchAccountEntry(KEY, { id: "l1", tab: "login" }, { pinned: true }, storage);
    await patchAccountEntry(KEY, { id: "t1", tab: "totp" }, { lastUsedAt: 9 }, storage);
    await saveSiteOverride(KEY, { target: "login:l1" }, "Mine", 6, storage);
    await setEntriesTrashed(
      KEY,
      [
        { id: "l1", tab: "login" },
        { id: "t1", tab: "totp" },
      ],
      7,
      storage,
    );
    expect(await removeSamples(KEY, storage)).toEqual({ removed: 5, keptEdited: 0 });
    await deleteAccountEntry(KEY, { id: "l1", tab: "login", target: "login:l1" }, storage);
    await deleteAccountEntry(KEY, { id: "t1", tab: "totp", target: "totp:t1" }, storage);

    expect(await openAccountItemStore(KEY, storage).list()).toEqual(badItems);
    expect(await openTotpStore(KEY, storage).list()).toEqual(badAccounts);
  });
});
