import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { fromBase64, toBase64, utf8 } from "../../crypto/base64";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { wellFormedLogin } from "../../accounts/testing/records";
import { openTotpStore, type TotpRecord } from "../../crypto/totpStore";
import { KEY_LAST_BACKUP_AT, KEY_VAULT } from "../../storage/storageKeys";
import type { VaultItem } from "../../vault/types";
import { createVaultStore } from "../../vault/vaultStore";
import type { DownloadResult } from "../../bridge/download";
import type { PendingImport, SecureBackupFile } from "./secureBackupFile";
import {
  exportSecureBackup,
  importSecureBackup,
  readSecureBackupFile,
  type SecureBackupDeps,
} from "./secureBackupFlow";
import { deriveBoxKey, mergeVaultBox, openVaultBox, type VaultBox } from "./secureVaultBox";

// The box refuses counts below 100,000, so this suite writes at that count.
vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 100_000,
}));

const PASSWORD = "backup password";
const fixtures = resolve(import.meta.dirname, "../../../tests/fixtures/backup");
const secretFixture = () =>
  JSON.parse(readFileSync(resolve(fixtures, "secure-v3-secret.json"), "utf8")) as Record<
    string,
    unknown
  >;

const snippet = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: "L" + id,
  secret: "S" + id,
  folder: "询盘接待",
  ...extra,
});
const note = (id: string, folder = "私人"): VaultItem => ({
  id,
  kind: "secret",
  label: "N" + id,
  secret: "T" + id,
  folder,
});
const account = (id: string, secret = "JBSWY3DPEHPK3PXP"): TotpRecord =>
  ({
    id,
    secret,
    issuer: "Example",
    name: "agent",
    digits: 6,
    period: 30,
    algorithm: "SHA1",
    createdAt: 1,
  }) as TotpRecord;

interface Install extends SecureBackupDeps {
  storage: MemoryStorage;
  files: { text: string; name: string }[];
  locked: boolean;
  /** How the next downloads end. */
  downloadEnd: DownloadResult;
}

async function install(items: VaultItem[] = [], folders?: { secret: string[] }): Promise<Install> {
  vi.stubGlobal("indexedDB", new IDBFactory());
  const storage = new MemoryStorage();
  const store = createVaultStore({ storage, lifecycle: {} });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  if (items.length > 0 || folders) {
    await store.commitVault((data) => ({
      ...data,
      items,
      folders: { ...data.folders, ...(folders ?? {}) },
    }));
  }
  const files: Install["files"] = [];
  const deps: Install = {
    store,
    storage,
    files,
    locked: false,
    downloadEnd: { state: "started" },
    accountKey: () => (deps.locked ? undefined : store.deviceKey()),
    download: (text, name) => {
      files.push({ text, name });
      return Promise.resolve(deps.downloadEnd);
    },
  };
  return deps;
}

const accounts = (deps: Install) => ({
  totp: openTotpStore(deps.store.deviceKey(), deps.storage),
  items: openAccountItemStore(deps.store.deviceKey(), deps.storage),
});

async function exported(deps: Install, scope: "snippet" | "secret"): Promise<PendingImport> {
  const outcome = await exportSecureBackup(deps, PASSWORD, scope);
  expect(outcome.ok).toBe(true);
  const pending = await readSecureBackupFile(new Blob([deps.files.at(-1)!.text]));
  if (!pending) throw new Error("the exported file was refused");
  return pending;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(Date.UTC(2026, 11, 15, 23, 30));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("exportSecureBackup", () => {
  it("writes one kind under the backup password, with a box only when the accounts hold something", async () => {
    const deps = await install([snippet("a"), note("n")], { secret: ["私人"] });
    expect((await exportSecureBackup(deps, PASSWORD, "secret")).ok).toBe(true);
    const empty = JSON.parse(deps.files[0].text) as SecureBackupFile;
    expect(Object.keys(empty)).toEqual(["format", "version", "scope", "createdAt", "envelope"]);
    expect(deps.files[0].name).toBe("quillet-secrets-2026-12-15.json");

    await accounts(deps).items.replaceAll([{ id: "login-1" }]);
    const outcome = await exportSecureBackup(deps, PASSWORD, "secret");
    expect(outcome).toEqual({ ok: true, toast: { message: "账号备份已导出", tone: "ok" } });
    const boxed = JSON.parse(deps.files[1].text) as SecureBackupFile;
    expect(Object.keys(boxed)).toContain("vaultBox");
    expect(await openVaultBox(boxed.vaultBox!, PASSWORD)).toEqual({
      totp: [],
      items: [{ id: "login-1" }],
    });
    expect(deps.storage.getItem(KEY_LAST_BACKUP_AT)).toBeNull();
  });

  it("records the time of a snippet export, and stops when the accounts cannot be read", async () => {
    const deps = await install([snippet("a")]);
    const outcome = await exportSecureBackup(deps, PASSWORD, "snippet");
    expect(outcome).toMatchObject({ ok: true, lastBackupAt: Date.now() });
    expect(deps.files[0].name).toBe("quillet-snippets-2026-12-15.json");
    expect(deps.storage.getItem(KEY_LAST_BACKUP_AT)).toBe(String(Date.now()));

    deps.locked = true;
    expect(await exportSecureBackup(deps, PASSWORD, "secret")).toEqual({
      ok: false,
      toast: {
        message: "账号里的内容读不出来，备份没有生成，数据没有改动",
        tone: "error",
        ms: 5000,
      },
    });
    expect(deps.files).toHaveLength(1);
  });

  it.each([
    [
      "saved: the toast says where",
      { state: "saved", name: "quillet-snippets-2026-12-15.json", folder: "/home/u/Downloads" },
      {
        ok: true,
        toast: {
          message:
            "话术备份已导出：保存在 /home/u/Downloads，文件名「quillet-snippets-2026-12-15.json」",
          tone: "ok",
        },
      },
      true,
    ],
    [
      "not written: an error, and no backup date",
      { state: "failed", folder: "/home/u/Downloads" },
      { ok: false, error: "文件没能保存到 /home/u/Downloads，请检查这个文件夹后再试一次" },
      false,
    ],
  ] as const)("reports the download's end: %s", async (_name, end, outcome, dated) => {
    const deps = await install([snippet("a")]);
    deps.downloadEnd = end;
    expect(await exportSecureBackup(deps, PASSWORD, "snippet")).toMatchObject(outcome);
    expect(deps.storage.getItem(KEY_LAST_BACKUP_AT) !== null).toBe(dated);
  });
});

describe("importSecureBackup", () => {
  it("moves snippets and accounts to a fresh install under the password alone", async () => {
    const here = await install([snippet("a"), note("n")], { secret: ["私人"] });
    await accounts(here).totp.replaceAll([account("t1")]);
    const snippets = await exported(here, "snippet");
    const secrets = await exported(here, "secret");

    const there = await install();
    expect(await importSecureBackup(there, snippets, "wrong password", "merge")).toEqual({
      ok: false,
      error: "备份密码不正确，或文件已经损坏",
    });
    expect(there.store.currentVault().items).toEqual([]);
    expect((await importSecureBackup(there, snippets, PASSWORD, "merge")).ok).toBe(true);
    expect((await importSecureBackup(there, secrets, PASSWORD, "merge")).ok).toBe(true);
    expect(there.store.currentVault().items.map((item) => item.label)).toEqual(["Nn", "La"]);
    expect(there.store.currentVault().folders.secret).toEqual(["私人"]);
    expect((await accounts(there).totp.list()).map((entry) => entry.id)).toEqual(["t1"]);
  });

  it("keeps the other kind when one kind is replaced, and brings back a trashed twin on merge", async () => {
    const here = await install([snippet("a"), snippet("b")]);
    const backup = await exported(here, "snippet");

    const there = await install(
      [
        snippet("old"),
        note("n", "私人"),
        snippet("twin", { label: "La", secret: "Sa", deletedAt: 9 }),
      ],
      { secret: ["私人"] },
    );
    const merged = await importSecureBackup(there, backup, PASSWORD, "merge");
    expect(merged).toMatchObject({ ok: true, toast: { message: "已安全导入 2 条内容" } });
    const twin = there.store.currentVault().items.find((item) => item.id === "twin");
    expect(twin?.deletedAt).toBeUndefined();

    const replaced = await importSecureBackup(there, backup, PASSWORD, "replace");
    expect(replaced).toMatchObject({ ok: true, toast: { message: "已恢复 2 条内容" } });
    const data = there.store.currentVault();
    expect(data.items.map((item) => item.label).sort()).toEqual(["La", "Lb", "Nn"]);
    expect(data.folders.secret).toEqual(["私人"]);
  });

  it("imports the notes of a locked account area and its accounts once unlocked, without duplicates", async () => {
    const here = await install([note("n")], { secret: ["私人"] });
    await accounts(here).totp.replaceAll([account("t1")]);
    const backup = await exported(here, "secret");

    const there = await install();
    await accounts(there).totp.replaceAll([account("own", "JBSWY3DPEHPK3PXP")]);
    there.locked = true;
    expect(await importSecureBackup(there, backup, PASSWORD, "merge")).toEqual({
      ok: true,
      toast: {
        message:
          "已安全导入 1 条内容。账号页已上锁，备份里的账号内容没有导入。先打开账号页、输入密码，再导入一次",
        tone: "error",
        ms: 7000,
      },
    });
    expect(there.store.currentVault().items.map((item) => item.label)).toEqual(["Nn"]);

    there.locked = false;
    expect(await importSecureBackup(there, backup, PASSWORD, "merge")).toMatchObject({
      ok: true,
      toast: { message: "已安全导入 0 条内容", tone: "ok" },
    });
    expect((await accounts(there).totp.list()).map((entry) => entry.id)).toEqual(["own"]);
  });

  it("leaves malformed account records of the backup out and counts them", async () => {
    const here = await install([note("n")], { secret: ["私人"] });
    const login = wellFormedLogin;
    const brokenLogin = { ...login, id: "l2", name: 5 };
    const brokenAccount = { ...account("t2"), digits: 0 };
    await accounts(here).items.replaceAll([login, { id: "bare" }, brokenLogin]);
    await accounts(here).totp.replaceAll([account("t1"), brokenAccount]);
    const backup = await exported(here, "secret");

    const there = await install();
    expect(await importSecureBackup(there, backup, PASSWORD, "replace")).toEqual({
      ok: true,
      toast: {
        message: "已恢复 1 条内容。备份里有 3 条账号记录读不出来，没有导入",
        tone: "error",
        ms: 7000,
      },
    });
    expect((await accounts(there).items.list()).map((item) => item.id)).toEqual(["l1"]);
    expect((await accounts(there).totp.list()).map((entry) => entry.id)).toEqual(["t1"]);
  });

  it("ignores a box without iv and imports the notes", async () => {
    const file = secretFixture();
    const { iv: _dropped, ...box } = file.vaultBox as Record<string, unknown>;
    const pending = await readSecureBackupFile(
      new Blob([JSON.stringify({ ...file, vaultBox: box })]),
    );
    expect(pending && "vaultBox" in pending).toBe(false);
    const there = await install();
    expect(await importSecureBackup(there, pending!, "secure fixture 1", "merge")).toMatchObject({
      ok: true,
      toast: { message: "已安全导入 1 条内容", tone: "ok" },
    });
    expect(await accounts(there).totp.list()).toEqual([]);
  });

  it("reports the accounts that were not written after the notes went in", async () => {
    const here = await install([note("n")], { secret: ["私人"] });
    await accounts(here).items.replaceAll([{ id: "login-1" }]);
    const backup = await exported(here, "secret");
    const there = await install();
    const setItem = there.storage.setItem.bind(there.storage);
    vi.spyOn(there.storage, "setItem").mockImplementation((key, value) => {
      if (key.startsWith("quillet.totp")) throw new DOMException("full", "QuotaExceededError");
      setItem(key, value);
    });
    expect(await importSecureBackup(there, backup, PASSWORD, "merge")).toEqual({
      ok: true,
      toast: {
        message: "已安全导入 1 条内容。备份里的账号内容没有全部写入，可以再导入一次",
        tone: "error",
        ms: 7000,
      },
    });
    expect(there.store.currentVault().items.map((item) => item.label)).toEqual(["Nn"]);
  });

  it("leaves everything as it was when the vault cannot be saved", async () => {
    const here = await install([snippet("a")]);
    const backup = await exported(here, "snippet");
    const there = await install([snippet("b")]);
    const before = there.store.currentVault();
    const setItem = there.storage.setItem.bind(there.storage);
    vi.spyOn(there.storage, "setItem").mockImplementation((key, value) => {
      if (key === KEY_VAULT) throw new DOMException("full", "QuotaExceededError");
      setItem(key, value);
    });
    expect(await importSecureBackup(there, backup, PASSWORD, "replace")).toEqual({
      ok: false,
      error: "存储空间满了，请清空回收站或删掉不用的内容",
    });
    expect(there.store.currentVault()).toBe(before);
  });
});

describe("iteration counts from files", () => {
  async function boxAt(iterations: number, content: object): Promise<VaultBox> {
    const salt = new Uint8Array(16);
    const iv = new Uint8Array(12);
    const key = await deriveBoxKey(PASSWORD, salt, iterations);
    const sealed = await crypto.subtle.encrypt(
      { name: "AES-GCM", iv, additionalData: utf8("quillet-vault-box:backup") },
      key,
      utf8(JSON.stringify(content)),
    );
    return {
      version: 1,
      salt: toBase64(salt),
      iv: toBase64(iv),
      ciphertext: toBase64(new Uint8Array(sealed)),
      iterations,
    };
  }

  it("refuses boxes outside 100,000 to 5,000,000 before deriving, and opens one at 5,000,000", async () => {
    const valid = await boxAt(100_000, { totp: "not a list", items: [{ id: "x" }] });
    expect(await openVaultBox(valid, PASSWORD)).toEqual({ totp: [], items: [{ id: "x" }] });
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    for (const iterations of [99_999, 5_000_001, 100_000.5]) {
      await expect(openVaultBox({ ...valid, iterations }, PASSWORD)).rejects.toThrow();
    }
    expect(derive).not.toHaveBeenCalled();
    derive.mockRestore();
    // The one derivation pair at the ceiling: seconds, not milliseconds.
    const highest = await boxAt(5_000_000, { totp: [], items: [] });
    expect(await openVaultBox(highest, PASSWORD)).toEqual({ totp: [], items: [] });
  }, 60_000);

  it("refuses envelopes outside 1 to 5,000,000 before deriving", async () => {
    const deps = await install();
    const envelope = {
      version: 1 as const,
      salt: toBase64(new Uint8Array(16)),
      iv: "",
      ciphertext: "AA==",
    };
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    for (const iterations of [0, 1.5, 5_000_001, Number.NaN]) {
      const pending = { envelope: { ...envelope, iterations } };
      expect(await importSecureBackup(deps, pending, PASSWORD, "merge")).toEqual({
        ok: false,
        error: "备份密码不正确，或文件已经损坏",
      });
      const device = {
        format: "quillet-device-backup",
        envelope: pending.envelope,
        deviceKey: "k",
      };
      expect(await readSecureBackupFile(new Blob([JSON.stringify(device)]))).toBeUndefined();
    }
    expect(derive).not.toHaveBeenCalled();
    expect(fromBase64(envelope.salt)).toHaveLength(16);
  });
});

describe("mergeVaultBox", () => {
  it("adds incoming accounts unless one has the same id or the same secret, issuer and name", () => {
    const current = { totp: [account("a", "S1")], items: [{ id: "i1" }] };
    const incoming = {
      totp: [account("a", "S9"), account("b", "S1"), account("c", "S2")],
      items: [{ id: "i1", name: "other" }, { id: "i2" }],
    };
    expect(mergeVaultBox(current, incoming, "merge")).toEqual({
      totp: [account("a", "S1"), account("c", "S2")],
      items: [{ id: "i1" }, { id: "i2" }],
    });
    expect(mergeVaultBox(current, incoming, "replace")).toBe(incoming);
  });
});
