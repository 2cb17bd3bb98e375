import { beforeEach, describe, expect, it, vi } from "vitest";
import { KEY_ACCOUNT_LOCK } from "../storage/storageKeys";
import {
  checkAccountPassword,
  checkDoorPassword,
  lockStatus,
  lockTextOwing,
  maskEmail,
  readEmailHint,
  requestPasswordReset,
  setEmailHint,
  validateEmailHint,
} from "./accountLock";
import {
  changeAccountPassword,
  confirmRecoveryCode,
  recoveryCodeUnconfirmed,
  renewUnconfirmedCode,
  resetPasswordWithCode,
  unlockWithPassword,
  writeEncryptedLock,
} from "./encryptedLock";
import {
  newDataKey,
  newRecoveryCode,
  normalizeRecoveryCode,
  unwrapDataKey,
  wrapDataKey,
} from "./lockWrap";
import { doorLockRecord } from "./testing/doorLock";
import { MemoryStorage } from "../storage/testing/memoryStorage";

vi.mock("./params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./params")>()),
  PBKDF2_ITERATIONS: 1000,
  LOCK_WRAP_ITERATIONS: 1000,
}));

const PASSWORD = "correct horse";
const CODE = "ABCD-EFGH-JKLM-NPQR-ST23";

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
});

async function encryptedLock(dataKey = newDataKey(), email = ""): Promise<string> {
  await writeEncryptedLock("ready", dataKey, PASSWORD, CODE, email, storage);
  return dataKey;
}

describe("recovery codes", () => {
  it("makes five groups of four from the 32-character alphabet", () => {
    for (let i = 0; i < 50; i += 1) {
      expect(newRecoveryCode()).toMatch(/^[A-HJ-NP-Z2-9]{4}(-[A-HJ-NP-Z2-9]{4}){4}$/);
    }
  });

  it.each([
    ["ABCD-EFGH-JKLM-NPQR-ST23", "ABCDEFGHJKLMNPQRST23"],
    ["abcdefghjklmnpqrst23", "ABCDEFGHJKLMNPQRST23"],
    ["  abcd efgh\tjklm-npqr_st23 ", "ABCDEFGHJKLMNPQRST23"],
    ["ab·cd–ef", "ABCDEF"],
    ["", ""],
  ])("normalises %j", (typed, normal) => {
    expect(normalizeRecoveryCode(typed)).toBe(normal);
  });

  it("opens a wrap made under the grouped code with the code typed loosely", async () => {
    const dataKey = newDataKey();
    const wrap = await wrapDataKey(dataKey, normalizeRecoveryCode(CODE));
    expect(wrap.iterations).toBe(1000);
    expect(await unwrapDataKey(wrap, normalizeRecoveryCode("abcdefghjklmnpqrst23"))).toBe(dataKey);
    expect(await unwrapDataKey(wrap, normalizeRecoveryCode("abcdefghjklmnpqrst22"))).toBeNull();
    expect(await unwrapDataKey({ ...wrap, ct: "not base64!" }, "x")).toBeNull();
    expect(await unwrapDataKey({ ...wrap, iterations: 0 }, CODE)).toBeNull();
  });
});

describe("rules", () => {
  it.each([
    ["八个汉字就可以了吗", ""],
    ["一二三四五六七八", ""],
    ["abcdef😀", "密码至少 8 位"],
    ["       ", "密码至少 8 位"],
    ["12345678", ""],
  ])("password %j", (password, message) => {
    expect(checkAccountPassword(password)).toBe(message);
  });

  it.each([
    ["a@b.c", ""],
    ["  a@b.c  ", ""],
    ["", ""],
    ["   ", ""],
    ["a@bc", "邮箱格式不对"],
    ["a b@c.d", "邮箱格式不对"],
    ["a@@b.c", "邮箱格式不对"],
    ["@b.c", "邮箱格式不对"],
    [`${"a".repeat(114)}@b.com`, ""],
    [`${"a".repeat(115)}@b.com`, "邮箱格式不对"],
  ])("e-mail hint %j", (hint, message) => {
    expect(validateEmailHint(hint)).toBe(message);
  });

  it.each([
    ["alice@example.com", "a***@example.com"],
    ["😀x@b.c", "😀***@b.c"],
  ])("masks %j", (email, masked) => {
    expect(maskEmail(email)).toBe(masked);
  });
});

describe("lock status", () => {
  it.each([
    ["absent", null, "none"],
    ["empty", "", "none"],
    ["door", doorLockRecord("x"), "door"],
    ["garbage", "{not json", "door"],
    ["v2 without wraps", JSON.stringify({ version: 2, phase: "ready" }), "door"],
  ])("%s", (_name, stored, status) => {
    if (stored !== null) storage.setItem(KEY_ACCOUNT_LOCK, stored);
    expect(lockStatus(storage)).toBe(status);
  });

  it("is encrypted with a version-2 record, written with its fields in order", async () => {
    await encryptedLock(undefined, " me@mail.cn ");
    expect(lockStatus(storage)).toBe("encrypted");
    const stored = JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "");
    expect(Object.keys(stored)).toEqual([
      "version",
      "phase",
      "at",
      "wrapPw",
      "wrapRecovery",
      "email",
      "codeShown",
    ]);
    expect(stored).toMatchObject({ version: 2, phase: "ready", email: "me@mail.cn" });
  });

  it("is none when storage cannot be read", () => {
    const broken = new MemoryStorage();
    broken.getItem = () => {
      throw new Error("denied");
    };
    expect(lockStatus(broken)).toBe("none");
  });
});

describe("the re-seal debt in a lock text", () => {
  const wraps = { wrapPw: { ct: "a" }, wrapRecovery: { ct: "b" } };
  const owing = JSON.stringify({ version: 2, phase: "ready", ...wraps, resealOwed: true });
  const clear = JSON.stringify({ version: 2, phase: "ready", ...wraps });
  it.each([
    ["drops a debt", owing, false, clear],
    ["adds one, last", clear, true, owing],
    ["keeps a record that says so already", owing, true, owing],
    ["keeps a door record", doorLockRecord("x"), false, null],
    ["keeps a text that is no record", "{not json", true, null],
    ["keeps a version 2 without wraps", '{"version":2,"resealOwed":true}', false, null],
  ])("%s", (_name, text, owed, expected) => {
    expect(lockTextOwing(text, owed)).toBe(expected ?? text);
  });
});

describe("door lock", () => {
  it("checks a record made elsewhere with PBKDF2-SHA-256", async () => {
    storage.setItem(KEY_ACCOUNT_LOCK, doorLockRecord("旧的门锁密码"));
    expect(await checkDoorPassword("旧的门锁密码", storage)).toBe(true);
    expect(await checkDoorPassword("旧的门锁密码 ", storage)).toBe(false);
    expect(await checkDoorPassword("", storage)).toBe(false);
  });

  it("refuses a hash of another length and works only with a door record", async () => {
    const record = JSON.parse(doorLockRecord("pw"));
    record.hash = record.hash.slice(0, 24);
    storage.setItem(KEY_ACCOUNT_LOCK, JSON.stringify(record));
    expect(await checkDoorPassword("pw", storage)).toBe(false);
    await encryptedLock();
    expect(await checkDoorPassword(PASSWORD, storage)).toBe(false);
  });

  it("refuses a record whose count is beyond the file bound without deriving on it", async () => {
    const record = JSON.parse(doorLockRecord("pw"));
    storage.setItem(KEY_ACCOUNT_LOCK, JSON.stringify({ ...record, iterations: 1_000_000_000 }));
    expect(await checkDoorPassword("pw", storage)).toBe(false);
  });

  it("rewrites the hint of a door record and keeps the rest", async () => {
    storage.setItem(KEY_ACCOUNT_LOCK, doorLockRecord("pw", { email: "old@x.y" }));
    expect(readEmailHint(storage)).toBe("old@x.y");
    await setEmailHint(" new@x.y ", storage);
    expect(readEmailHint(storage)).toBe("new@x.y");
    expect(await checkDoorPassword("pw", storage)).toBe(true);
    await setEmailHint("", storage);
    expect(JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "")).not.toHaveProperty("email");
    await expect(setEmailHint("nope", storage)).rejects.toThrow("邮箱格式不对");
  });
});

describe("encrypted lock", () => {
  it("sets, changes and removes the hint of a version-2 record", async () => {
    const dataKey = await encryptedLock();
    await setEmailHint("a@b.c", storage);
    expect(readEmailHint(storage)).toBe("a@b.c");
    expect(await requestPasswordReset(storage)).toEqual({ ok: false, reason: "no-server" });
    await setEmailHint("", storage);
    expect(JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "")).not.toHaveProperty("email");
    expect(await requestPasswordReset(storage)).toEqual({ ok: false, reason: "no-email" });
    expect(await unlockWithPassword(PASSWORD, storage)).toBe(dataKey);
  });

  it("opens neither wrap when its count is beyond the file bound, without deriving on it", async () => {
    await encryptedLock();
    const lock = JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "");
    for (const wrap of [lock.wrapPw, lock.wrapRecovery]) wrap.iterations = 1_000_000_000;
    storage.setItem(KEY_ACCOUNT_LOCK, JSON.stringify(lock));
    expect(await unlockWithPassword(PASSWORD, storage)).toBeNull();
    expect(await resetPasswordWithCode(CODE, "another password", storage)).toBeNull();
  });

  it("renews an unconfirmed code at unlock; the old code stops working", async () => {
    const dataKey = await encryptedLock();
    expect(recoveryCodeUnconfirmed(storage)).toBe(true);
    expect(await renewUnconfirmedCode("wrong password", storage)).toBeNull();
    const renewed = await renewUnconfirmedCode(PASSWORD, storage);
    expect(renewed).toMatch(/^[A-Z2-9]{4}(-[A-Z2-9]{4}){4}$/);
    expect(renewed).not.toBe(CODE);
    expect(await resetPasswordWithCode(CODE, "another password", storage)).toBeNull();
    expect(recoveryCodeUnconfirmed(storage)).toBe(true);
    await confirmRecoveryCode(storage);
    expect(recoveryCodeUnconfirmed(storage)).toBe(false);
    expect(await renewUnconfirmedCode(PASSWORD, storage)).toBeNull();
    expect(await resetPasswordWithCode(renewed ?? "", "another password", storage)).toBe(dataKey);
  });

  it("resets the password by code: the code is confirmed and stays valid, the old password fails", async () => {
    const dataKey = await encryptedLock();
    await expect(resetPasswordWithCode(CODE.toLowerCase(), "short", storage)).rejects.toThrow(
      "密码至少 8 位",
    );
    expect(
      await resetPasswordWithCode("AAAA-AAAA-AAAA-AAAA-AAAA", "新的密码新的密码", storage),
    ).toBeNull();
    expect(await resetPasswordWithCode(CODE.toLowerCase(), "新的密码新的密码", storage)).toBe(
      dataKey,
    );
    expect(recoveryCodeUnconfirmed(storage)).toBe(false);
    expect(await unlockWithPassword(PASSWORD, storage)).toBeNull();
    expect(await unlockWithPassword("新的密码新的密码", storage)).toBe(dataKey);
    expect(await resetPasswordWithCode(CODE, "third password", storage)).toBe(dataKey);
  });

  it("changes the password and keeps the recovery wrap", async () => {
    const dataKey = await encryptedLock();
    const before = JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "");
    expect(await changeAccountPassword("wrong", "new password", storage)).toBeNull();
    await expect(changeAccountPassword(PASSWORD, "short", storage)).rejects.toThrow(
      "密码至少 8 位",
    );
    expect(await changeAccountPassword(PASSWORD, "new password", storage)).toBe(dataKey);
    const after = JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK) ?? "");
    expect(after.wrapRecovery).toEqual(before.wrapRecovery);
    expect(after.codeShown).toBe(false);
    expect(await unlockWithPassword(PASSWORD, storage)).toBeNull();
    expect(await unlockWithPassword("new password", storage)).toBe(dataKey);
  });

  it("does nothing without a version-2 record", async () => {
    storage.setItem(KEY_ACCOUNT_LOCK, doorLockRecord("pw"));
    const writes = storage.writes.length;
    expect(await unlockWithPassword("pw", storage)).toBeNull();
    expect(await changeAccountPassword("pw", "new password", storage)).toBeNull();
    expect(await renewUnconfirmedCode("pw", storage)).toBeNull();
    expect(recoveryCodeUnconfirmed(storage)).toBe(false);
    await confirmRecoveryCode(storage);
    expect(storage.writes.length).toBe(writes);
  });
});
