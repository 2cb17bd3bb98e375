import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lockStatus, readEmailHint } from "../../crypto/accountLock";
import { writeEncryptedLock, unlockWithPassword } from "../../crypto/encryptedLock";
import { newDataKey } from "../../crypto/lockWrap";
import { doorLockRecord } from "../../crypto/testing/doorLock";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { ENABLE_FAILED } from "../../crypto/accountMigration";
import { isQuotaError, saveMessages } from "../../vault/saveMessages";
import { KEY_ACCOUNT_ITEMS, KEY_ACCOUNT_LOCK } from "../../storage/storageKeys";
import { FakeMirrorShell } from "../../vault/testing/fakeMirror";
import {
  failureText,
  runPasswordAction,
  type ActionFields,
  type PasswordAction,
} from "./passwordActions";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
  LOCK_WRAP_ITERATIONS: 1000,
}));

const DEVICE_KEY = "ZGV2aWNlLWtleS1kZXZpY2Uta2V5LWRldmljZS1rZXk=";
const OLD = "old password";
const GOOD = "new password";

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("window", new EventTarget());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function doorLock(): void {
  storage.setItem(KEY_ACCOUNT_LOCK, doorLockRecord(OLD));
}

const fields = (overrides: Partial<ActionFields>): ActionFields => ({
  current: OLD,
  next: GOOD,
  repeat: GOOD,
  hint: "",
  ...overrides,
});

describe("submit order", () => {
  // Each row breaks several rules at once; the first in the order is reported.
  it.each<[PasswordAction, "none" | "door" | "encrypted", Partial<ActionFields>, string]>([
    ["remove", "door", { current: "wrong", next: "x" }, "现在的密码不对"],
    ["remove", "encrypted", { current: "wrong" }, "现在的密码不对"],
    ["recovery", "encrypted", { current: "wrong", next: "x" }, "现在的密码不对"],
    ["upgrade", "door", { current: "wrong", next: "short" }, "现在的密码不对"],
    ["change", "encrypted", { current: "wrong", next: "short" }, "现在的密码不对"],
    ["change", "encrypted", { next: "short", repeat: "other", hint: "bad" }, "密码至少 8 位"],
    ["upgrade", "door", { repeat: "other", hint: "bad" }, "两次输入的密码不一样"],
    ["set", "none", { current: "ignored", next: "short", hint: "bad" }, "密码至少 8 位"],
    ["set", "none", { repeat: "other", hint: "bad" }, "两次输入的密码不一样"],
    ["set", "none", { hint: "bad" }, "邮箱格式不对"],
  ])("%s (%s) with %j fails with %s", async (action, mode, overrides, message) => {
    if (mode === "door") doorLock();
    if (mode === "encrypted") {
      await writeEncryptedLock("ready", newDataKey(), OLD, "AAAA", "", storage);
    }
    const before = storage.getItem(KEY_ACCOUNT_LOCK);
    await expect(
      runPasswordAction(action, fields(overrides), mode, DEVICE_KEY, storage),
    ).rejects.toThrow(message);
    expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBe(before);
  });
});

describe("outcomes", () => {
  it("upgrades a door lock to the encrypting lock and shows its code", async () => {
    doorLock();
    const outcome = await runPasswordAction(
      "upgrade",
      fields({ hint: " me@mail.cn " }),
      "door",
      DEVICE_KEY,
      storage,
    );
    expect(outcome).toMatchObject({ kind: "code", change: { mode: "encrypted" } });
    expect(lockStatus(storage)).toBe("encrypted");
    expect(readEmailHint(storage)).toBe("me@mail.cn");
    const dataKey = outcome.kind === "code" ? outcome.change?.dataKey : undefined;
    expect(await unlockWithPassword(GOOD, storage)).toBe(dataKey);
  });

  it("changes the password and the hint, then removes the lock", async () => {
    const dataKey = newDataKey();
    await writeEncryptedLock("ready", dataKey, OLD, "AAAA", "old@mail.cn", storage);
    expect(
      await runPasswordAction("change", fields({ hint: "" }), "encrypted", DEVICE_KEY, storage),
    ).toEqual({ kind: "changed", change: { mode: "encrypted", dataKey } });
    expect(readEmailHint(storage)).toBe("");
    expect(
      await runPasswordAction(
        "remove",
        fields({ current: GOOD }),
        "encrypted",
        DEVICE_KEY,
        storage,
      ),
    ).toEqual({ kind: "changed", change: { mode: "none" } });
    expect(lockStatus(storage)).toBe("none");
  });
});

describe("the storage mirror", () => {
  type Mode = "none" | "door" | "encrypted";
  // The last column: what a full disk shows (a switch keeps its own "nothing changed" text).
  const actions: Array<[PasswordAction, Mode, Partial<ActionFields>, string]> = [
    ["set", "none", { hint: "me@mail.cn" }, ENABLE_FAILED],
    ["upgrade", "door", {}, ENABLE_FAILED],
    ["change", "encrypted", { hint: "new@mail.cn" }, saveMessages.storageFull],
    ["recovery", "encrypted", {}, saveMessages.storageFull],
    ["remove", "door", {}, saveMessages.storageFull],
    ["remove", "encrypted", {}, saveMessages.storageFull],
  ];

  let shell: FakeMirrorShell;

  beforeEach(async () => {
    shell = new FakeMirrorShell();
    vi.stubGlobal("quilletDesktop", shell.bridge());
  });

  async function lockIn(mode: Mode): Promise<void> {
    if (mode === "door") doorLock();
    if (mode === "encrypted") {
      await writeEncryptedLock("ready", newDataKey(), OLD, "AAAA", "", storage);
    }
    // Some account data, so switching the lock re-encrypts a store the mirror must follow.
    storage.setItem(KEY_ACCOUNT_ITEMS, "");
    shell.bytes = null;
    shell.saves.length = 0;
  }

  it.each(actions)(
    "%s (%s) answers only once the mirror holds the new lock record",
    async (action, mode, overrides) => {
      await lockIn(mode);
      shell.hold = true;
      let settled = false;
      const running = runPasswordAction(action, fields(overrides), mode, DEVICE_KEY, storage);
      void running.finally(() => (settled = true));
      while (!settled) {
        await new Promise((resolve) => setImmediate(resolve));
        if (shell.heldCount() === 0) continue;
        expect(settled).toBe(false);
        shell.release();
      }
      await running;
      const records = shell.file()?.records ?? {};
      expect(records[KEY_ACCOUNT_LOCK]).toBe(storage.getItem(KEY_ACCOUNT_LOCK) ?? undefined);
      expect(records[KEY_ACCOUNT_ITEMS]).toBe(storage.getItem(KEY_ACCOUNT_ITEMS) ?? undefined);
    },
  );

  it.each(actions)(
    "%s (%s) on a full disk says so and keeps the stored lock",
    async (action, mode, overrides, shown) => {
      await lockIn(mode);
      const before = storage.getItem(KEY_ACCOUNT_LOCK);
      shell.failWith = "no-space";
      const failure: unknown = await runPasswordAction(
        action,
        fields(overrides),
        mode,
        DEVICE_KEY,
        storage,
      ).then(
        () => undefined,
        (error: unknown) => error,
      );
      expect(failure).toBeDefined();
      expect(failureText(failure, "fallback")).toBe(shown);
      expect(isQuotaError(failure)).toBe(true);
      expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBe(before);
      expect(shell.file()).toBeUndefined();
    },
  );
});
