// The committed files were written by an independent encoder
// (tests/fixtures/backup/write-secure-backups.mjs).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { openTotpStore } from "../../crypto/totpStore";
import { kindOf } from "../../vault/types";
import { createVaultStore } from "../../vault/vaultStore";
import { importSecureBackup, readSecureBackupFile } from "./secureBackupFlow";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const fixtures = resolve(import.meta.dirname, "../../../tests/fixtures/backup");
const fixture = (name: string) => readFileSync(resolve(fixtures, name), "utf8");
const asFile = (text: string) => new Blob([text]);
const PASSWORD = "secure fixture 1";

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => vi.unstubAllGlobals());

async function freshInstall() {
  const store = createVaultStore({ storage, lifecycle: {} });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  return { store, accountKey: () => store.deviceKey(), storage };
}

describe("readSecureBackupFile", () => {
  it.each([
    ["secure-v3-snippet.json", "snippet", false, ["首次问候", "报价说明"]],
    ["secure-v3-secret.json", "secret", true, ["仓库地址"]],
    ["secure-v2.json", undefined, false, ["首次问候", "报价说明", "仓库地址"]],
    ["device-backup.json", undefined, false, ["首次问候", "报价说明", "仓库地址"]],
    ["bare-envelope.json", undefined, false, ["首次问候", "报价说明", "仓库地址"]],
  ])("accepts %s and imports it on a fresh install", async (name, scope, boxed, labels) => {
    const pending = await readSecureBackupFile(asFile(fixture(name)));
    if (!pending) throw new Error("refused");
    expect("scope" in pending ? pending.scope : undefined).toBe(scope);
    expect("vaultBox" in pending).toBe(boxed);
    const deps = await freshInstall();
    const outcome = await importSecureBackup(deps, pending, PASSWORD, "merge");
    const done = "已安全导入 " + labels.length + " 条内容";
    // The boxed fixture's login has no password, address or note: it is left out and counted.
    expect(outcome).toEqual({
      ok: true,
      toast: boxed
        ? { message: done + "。备份里有 1 条账号记录读不出来，没有导入", tone: "error", ms: 7000 }
        : { message: done, tone: "ok", ms: 2400 },
    });
    const items = deps.store.currentVault().items;
    expect(items.map((item) => item.label).sort()).toEqual([...labels].sort());
    if (labels.includes("仓库地址")) {
      expect(items.find((item) => kindOf(item) === "secret")?.secret).toBe("Room 5, Example Road");
    }
    if (boxed) {
      const key = deps.store.deviceKey();
      expect((await openTotpStore(key, storage).list()).map((entry) => entry.id)).toEqual([
        "fx-totp-1",
      ]);
      expect(await openAccountItemStore(key, storage).list()).toEqual([]);
    }
  });

  it("replaces the whole vault with a device backup, which needs no password", async () => {
    const pending = await readSecureBackupFile(asFile(fixture("device-backup.json")));
    if (!pending) throw new Error("refused");
    const deps = await freshInstall();
    await deps.store.commitVault((data) => ({
      ...data,
      items: [{ id: "own", kind: "secret", label: "mine", secret: "x" }],
    }));
    expect(await importSecureBackup(deps, pending, "", "replace")).toMatchObject({
      ok: true,
      toast: { message: "已恢复 3 条内容" },
    });
    expect(
      deps.store
        .currentVault()
        .items.map((item) => item.id)
        .sort(),
    ).toEqual(["fx-note-1", "fx-snippet-1", "fx-snippet-2"]);
  });

  const snippetFile = JSON.parse(fixture("secure-v3-snippet.json")) as Record<string, unknown>;
  const deviceFile = JSON.parse(fixture("device-backup.json")) as Record<string, unknown>;
  const text = (value: unknown) => JSON.stringify(value);
  // Only the device backup is decrypted while it is read.
  it.each([
    ["another scope", text({ ...snippetFile, scope: "image" })],
    ["version 4", text({ ...snippetFile, version: 4 })],
    [
      "no salt",
      text({ ...snippetFile, envelope: { ...(snippetFile.envelope as object), salt: "" } }),
    ],
    ["an undecryptable device backup", text({ ...deviceFile, deviceKey: "not the key" })],
    ["text that is not JSON", "quillet"],
    ["an array", "[1, 2]"],
    ["a full backup", fixture("full-backup-v1.json")],
  ])("refuses %s", async (_name, content) => {
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    expect(await readSecureBackupFile(asFile(content))).toBeUndefined();
    expect(derive).toHaveBeenCalledTimes(content.includes("quillet-device-backup") ? 1 : 0);
    derive.mockRestore();
  });
});
