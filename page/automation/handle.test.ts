import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { importSecureBackup, openVaultEnvelope, readSecureBackupFile } from "../backup";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { readVault } from "../vault/vaultEnvelope";
import { KEY_VAULT } from "../storage/storageKeys";
import type { VaultItem } from "../vault/types";
import { createVaultStore, type VaultStore } from "../vault/vaultStore";
import { handleAutomationCommand } from "./handle";
import type { AutomationResponse } from "./types";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

class RecordingStorage extends MemoryStorage {
  failVaultWrites = false;
  constructor(private readonly events: string[]) {
    super();
  }
  override setItem(key: string, value: string): void {
    if (key === KEY_VAULT && this.failVaultWrites) {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    super.setItem(key, value);
    if (key === KEY_VAULT) this.events.push("write");
  }
}

const items: VaultItem[] = [
  { id: "s1", kind: "snippet", label: "One", secret: "first", folder: "询盘接待" },
  { id: "n1", kind: "secret", label: "Key", secret: "abc", folder: "工作" },
  { id: "n2", kind: "secret", label: "Old", secret: "x", deletedAt: 5 },
];

interface Harness {
  store: VaultStore;
  storage: RecordingStorage;
  events: string[];
  toasts: unknown[][];
  responses: [string, AutomationResponse][];
  send: (requestId: string, command: unknown) => Promise<void>;
}

async function open(): Promise<Harness> {
  const events: string[] = [];
  const storage = new RecordingStorage(events);
  const store = createVaultStore({ storage, bridge: () => undefined, lifecycle: {} });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  await store.commitVault((data) => ({ ...data, items }));
  events.length = 0;
  const toasts: unknown[][] = [];
  const responses: [string, AutomationResponse][] = [];
  const deps = {
    store,
    notify: (...args: unknown[]) => void toasts.push(args),
    respond: (id: string, response: AutomationResponse) => {
      events.push("respond " + id);
      responses.push([id, response]);
    },
  };
  const send = (requestId: string, command: unknown) =>
    handleAutomationCommand({ requestId, command }, deps);
  return { store, storage, events, toasts, responses, send };
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("handleAutomationCommand", () => {
  it("runs in event order with the user's changes, each answer after its save", async () => {
    const h = await open();
    const user = h.store.commitVault((data) => ({
      ...data,
      items: [{ id: "u", kind: "snippet", label: "User", secret: "mine" }, ...data.items],
    }));
    const add = h.send("1", { action: "add", title: "Outside", content: "text" });
    const get = h.send("2", { action: "get", number: "QL-0003" });
    await Promise.all([user, add, get]);
    expect(h.events).toEqual(["write", "write", "respond 1", "respond 2"]);
    expect(h.responses[0][1]).toMatchObject({ ok: true, item: { number: "QL-0003" } });
    expect(h.responses[1][1]).toMatchObject({ ok: true, item: { title: "Outside" } });
    expect(h.toasts).toEqual([["外部任务已新增 QL-0003"]]);
    const stored = await readVault(h.storage);
    expect(stored.data.items.map((item) => item.label)).toContain("Outside");
  });

  it("toasts changes and failures, never a read that succeeds", async () => {
    const h = await open();
    await h.send("a", { action: "status" });
    await h.send("b", { action: "move", number: "QL-0001", folder: "报价成交" });
    await h.send("c", { action: "delete", number: "QL-0001", confirmed: true });
    await h.send("d", { action: "get", number: "QL-0001" });
    expect(h.toasts).toEqual([
      ["外部任务已更新 QL-0001"],
      ["外部任务已移入回收站 QL-0001"],
      ["外部修改失败", "error", 2400],
    ]);
    expect(h.responses.map(([id, r]) => [id, r.ok])).toEqual([
      ["a", true],
      ["b", true],
      ["c", true],
      ["d", false],
    ]);
  });

  it("a failing save answers PERSIST_FAILED and changes nothing", async () => {
    const h = await open();
    const before = h.store.currentVault();
    const storedBefore = h.storage.getItem(KEY_VAULT);
    h.storage.failVaultWrites = true;
    await h.send("x", { action: "add", title: "t", content: "c" });
    expect(h.responses).toEqual([
      [
        "x",
        { ok: false, error: { code: "PERSIST_FAILED", message: "The quota has been exceeded." } },
      ],
    ]);
    expect(h.store.currentVault()).toBe(before);
    expect(h.storage.getItem(KEY_VAULT)).toBe(storedBefore);
    expect(h.toasts).toEqual([["外部修改失败", "error", 2400]]);
  });

  it("answers a payload once even when the failure has no message; drops one without an id", async () => {
    const h = await open();
    const deps = {
      store: h.store,
      notify: () => {},
      respond: (id: string, response: AutomationResponse) => void h.responses.push([id, response]),
      createId: () => {
        throw new Error("");
      },
    };
    await handleAutomationCommand(
      { requestId: "r", command: { action: "add", title: "t", content: "c" } },
      deps,
    );
    await handleAutomationCommand({ command: { action: "status" } }, deps);
    expect(h.responses).toEqual([
      ["r", { ok: false, error: { code: "PERSIST_FAILED", message: "外部命令执行失败" } }],
    ]);
  });

  it("exports the notes, trashed ones included, as a backup that opens and imports", async () => {
    const h = await open();
    await h.send("e", { action: "secret-export", password: "backup-pass", confirmed: true });
    const [[id, response]] = h.responses;
    expect(id).toBe("e");
    if (!response.ok || response.action !== "secret-export") throw new Error("export failed");
    expect(response.secretCount).toBe(2);
    expect(Object.keys(response.backup)).toEqual([
      "format",
      "version",
      "scope",
      "createdAt",
      "envelope",
    ]);
    expect(response.backup).toMatchObject({
      format: "quillet-secure-backup",
      version: 3,
      scope: "secret",
    });
    const opened = await openVaultEnvelope(response.backup.envelope, "backup-pass");
    expect(opened.items.map((item) => item.id).sort()).toEqual(["n1", "n2"]);
    await expect(openVaultEnvelope(response.backup.envelope, "wrong-pass")).rejects.toThrow();
    expect(h.toasts).toEqual([["账号加密备份已生成"]]);

    const target = await open();
    await target.store.commitVault((data) => ({ ...data, items: [] }));
    const pending = await readSecureBackupFile(new Blob([JSON.stringify(response.backup)]));
    if (!pending) throw new Error("the backup was not recognised");
    const imported = await importSecureBackup(
      { store: target.store, accountKey: () => undefined, storage: target.storage },
      pending,
      "backup-pass",
      "merge",
    );
    expect(imported.ok).toBe(true);
    expect(
      target.store
        .currentVault()
        .items.map((item) => item.label)
        .sort(),
    ).toEqual(["Key", "Old"]);
  });
});
