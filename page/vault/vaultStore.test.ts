import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QuilletDesktop } from "../bridge/desktop";
import { newDeviceKey, writeDeviceKey } from "../crypto/deviceKey";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { encryptVault, readVault } from "./vaultEnvelope";
import { buildVault } from "./document";
import type { ToastTone } from "./pipeline";
import { saveMessages } from "./saveMessages";
import { standardStages } from "./stages";
import { KEY_DEVICE_KEY, KEY_REFRESH_CONTEXT, KEY_VAULT } from "../storage/storageKeys";
import type { VaultData, VaultItem } from "./types";
import { markItemUsed } from "./usage";
import { closeWrites, reopenWrites } from "../storage/writeGate";
import { createVaultStore, type VaultStore } from "./vaultStore";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

/** Local storage whose vault writes can be made to fail with a quota error. */
class TestStorage extends MemoryStorage {
  failVaultWrites = 0;
  vaultFailures = 0;
  readonly events: string[] = [];

  override setItem(key: string, value: string): void {
    if (key === KEY_VAULT && this.failVaultWrites > 0) {
      this.failVaultWrites -= 1;
      this.vaultFailures += 1;
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    super.setItem(key, value);
    if (key === KEY_VAULT) this.events.push("write");
  }
}

type Toast = [string, ToastTone | undefined, number | undefined];

/** Lets real asynchronous work (Web Crypto, IndexedDB) finish while timers are fake. */
async function until(condition: () => boolean): Promise<void> {
  for (let round = 0; round < 20_000 && !condition(); round += 1) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  expect(condition()).toBe(true);
}

async function idleRounds(rounds = 200): Promise<void> {
  for (let round = 0; round < rounds; round += 1) {
    await new Promise((resolve) => setImmediate(resolve));
  }
}

function snippet(id: string): VaultItem {
  return { id, kind: "snippet", label: id, secret: "text " + id, folder: standardStages[0] };
}

function fakeBridge(order: string[] = []) {
  const listeners = new Set<() => void>();
  const flushDone = vi.fn(() => order.push("done"));
  const bridge: QuilletDesktop = {
    onFlushRequest: vi.fn((callback: () => void) => {
      const entry = () => callback();
      listeners.add(entry);
      return () => {
        listeners.delete(entry);
      };
    }),
    flushDone,
  };
  const request = () => {
    for (const listener of listeners) listener();
  };
  return { bridge, flushDone, request, listeners };
}

interface Opened {
  storage: TestStorage;
  store: VaultStore;
  toasts: Toast[];
  stop: () => void;
}

async function openStore(
  bridge?: QuilletDesktop,
  storage = new TestStorage(),
  items: VaultItem[] = [snippet("a"), snippet("b")],
): Promise<Opened> {
  const toasts: Toast[] = [];
  const store = createVaultStore({
    storage,
    toast: (message, tone, ms) => toasts.push([message, tone, ms]),
    bridge: () => bridge,
    lifecycle: {},
  });
  const loaded = await store.loadVaultOnStart();
  expect(loaded.ok).toBe(true);
  const stop = store.startPipeline();
  if (items.length > 0) await store.commitVault((data) => ({ ...data, items }));
  storage.writes.length = 0;
  storage.events.length = 0;
  return { storage, store, toasts, stop };
}

const vaultWrites = (storage: MemoryStorage) =>
  storage.writes.filter(([key]) => key === KEY_VAULT).length;

const itemOf = (data: VaultData, id: string) => data.items.find((item) => item.id === id);

const touch = (id: string, change: (item: VaultItem) => VaultItem) => (data: VaultData) => ({
  ...data,
  items: data.items.map((item) => (item.id === id ? change(item) : item)),
});

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  reopenWrites();
});

describe("debounced saves", () => {
  it("writes two copies 200 ms apart once, 1,000 ms after the second", async () => {
    const { storage, store, stop } = await openStore();
    await store.commitVaultLater(touch("a", (item) => markItemUsed(item, 1_000)));
    await vi.advanceTimersByTimeAsync(200);
    await store.commitVaultLater(touch("b", (item) => markItemUsed(item, 1_200)));
    await vi.advanceTimersByTimeAsync(999);
    await idleRounds();
    expect(vaultWrites(storage)).toBe(0);

    await vi.advanceTimersByTimeAsync(1);
    await until(() => vaultWrites(storage) === 1);
    await vi.advanceTimersByTimeAsync(5_000);
    await store.flushPendingWrites();
    expect(vaultWrites(storage)).toBe(1);

    const stored = (await readVault(storage)).data;
    expect(itemOf(stored, "a")?.useCount).toBe(1);
    expect(itemOf(stored, "b")?.useCount).toBe(1);
    stop();
  });

  it("lets an editor save within the delay carry a pending pin, with no second write", async () => {
    const { storage, store, stop } = await openStore();
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    await vi.advanceTimersByTimeAsync(600);
    await store.commitVault(touch("b", (item) => ({ ...item, label: "edited", updatedAt: 5 })));
    expect(vaultWrites(storage)).toBe(1);

    await vi.advanceTimersByTimeAsync(5_000);
    await store.flushPendingWrites();
    expect(vaultWrites(storage)).toBe(1);
    const stored = (await readVault(storage)).data;
    expect(itemOf(stored, "a")?.pinned).toBe(true);
    expect(itemOf(stored, "b")?.label).toBe("edited");
    expect(store.currentVault()).toEqual(stored);
    stop();
  });

  it("reports a quota failure for 4,800 ms, keeps the change and writes again on the next one", async () => {
    const { storage, store, toasts, stop } = await openStore();
    storage.failVaultWrites = 1;
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    await vi.advanceTimersByTimeAsync(1_000);
    await until(() => toasts.length === 1);
    expect(toasts).toEqual([[saveMessages.storageFull, "error", 4800]]);
    expect(vaultWrites(storage)).toBe(0);
    expect(itemOf(store.currentVault(), "a")?.pinned).toBe(true);
    expect(store.hasPendingWrites()).toBe(true);

    await store.commitVaultLater(touch("b", (item) => ({ ...item, pinned: true })));
    await vi.advanceTimersByTimeAsync(1_000);
    await until(() => vaultWrites(storage) === 1);
    const stored = (await readVault(storage)).data;
    expect([itemOf(stored, "a")?.pinned, itemOf(stored, "b")?.pinned]).toEqual([true, true]);
    expect(toasts).toHaveLength(1);
    stop();
  });

  it("shows no toast for a write refused while a restore holds writes closed", async () => {
    const { storage, store, toasts, stop } = await openStore();
    await closeWrites();
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    await vi.advanceTimersByTimeAsync(1_000);
    await idleRounds();
    await expect(store.commitVault((data) => data)).rejects.toThrow("正在从备份恢复");
    expect(vaultWrites(storage)).toBe(0);
    expect(toasts).toEqual([]);
    stop();
  });

  it("warns once per load when the storage is nearly full", async () => {
    const storage = new TestStorage();
    const { store, toasts, stop } = await openStore(undefined, storage, []);
    storage.setItem("quillet.filler", "x".repeat(4_300_000));
    await store.commitVault((data) => ({ ...data, items: [snippet("a")] }));
    await store.commitVault((data) => ({ ...data, items: [snippet("b")] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(toasts).toEqual([[saveMessages.storageNearlyFull, "error", 3600]]);
    stop();
  });

  it.each([
    ["as written", (text: string) => text],
    // Another writer's key order: the salt is no longer at the front.
    ["in another key order", (text: string) => JSON.stringify({ iv: "", ...JSON.parse(text) })],
  ])("keeps the stored salt from write to write, stored %s", async (_, restore) => {
    const { storage, store, stop } = await openStore();
    const salt = () => JSON.parse(storage.getItem(KEY_VAULT)!).salt;
    const first = salt();
    storage.setItem(KEY_VAULT, restore(storage.getItem(KEY_VAULT)!));
    await store.commitVault(touch("a", (item) => ({ ...item, label: "x" })));
    expect(salt()).toBe(first);
    await store.commitVault(touch("a", (item) => ({ ...item, label: "y" })));
    expect(salt()).toBe(first);
    stop();
  });
});

describe("flush handshake", () => {
  it("answers at once when idle and only after the pending write otherwise", async () => {
    const storage = new TestStorage();
    const { bridge, flushDone, request } = fakeBridge(storage.events);
    const { store, stop } = await openStore(bridge, storage);
    request();
    await until(() => flushDone.mock.calls.length === 1);

    // A write that its timer has just started, then one still waiting for its timer.
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    await vi.advanceTimersByTimeAsync(1_000);
    request();
    await until(() => flushDone.mock.calls.length === 2);
    await store.commitVaultLater(touch("b", (item) => ({ ...item, pinned: true })));
    request();
    await until(() => flushDone.mock.calls.length === 3);
    expect(storage.events).toEqual(["done", "write", "done", "write", "done"]);
    expect((await readVault(storage)).data.items.every((item) => item.pinned)).toBe(true);
    stop();
    expect(bridge.onFlushRequest).toHaveBeenCalledTimes(1);
  });

  it("keeps one subscription when the pipeline is started again", async () => {
    const { bridge, flushDone, request, listeners } = fakeBridge();
    const { store, stop } = await openStore(bridge);
    const restart = store.startPipeline();
    expect(listeners.size).toBe(1);
    stop();
    expect(listeners.size).toBe(1);
    request();
    await until(() => flushDone.mock.calls.length === 1);
    await idleRounds();
    expect(flushDone).toHaveBeenCalledTimes(1);
    restart();
    expect(listeners.size).toBe(0);
  });

  it("never answers after a failed write, and answers again once a write succeeds", async () => {
    const { bridge, flushDone, request } = fakeBridge();
    const { storage, store, stop } = await openStore(bridge);
    storage.failVaultWrites = 1_000;
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    request();
    await until(() => storage.vaultFailures > 0);
    await store.flushPendingWrites();
    await idleRounds();
    expect(flushDone).not.toHaveBeenCalled();

    storage.failVaultWrites = 0;
    request();
    await until(() => flushDone.mock.calls.length === 1);
    expect(itemOf((await readVault(storage)).data, "a")?.pinned).toBe(true);
    stop();
  });

  it("does not listen before a successful load", async () => {
    const { bridge } = fakeBridge();
    const storage = new TestStorage();
    storage.setItem(KEY_VAULT, "{}");
    const store = createVaultStore({ storage, bridge: () => bridge, lifecycle: {} });
    expect(store.startPipeline()).toBeTypeOf("function");
    await store.loadVaultOnStart();
    store.startPipeline();
    expect(store.status()).toBe("failed");
    expect(bridge.onFlushRequest).not.toHaveBeenCalled();
  });

  it("flushes on the page's hide and on visibility hidden, and stops listening on stop", async () => {
    const windowTarget = new EventTarget();
    const documentTarget = Object.assign(new EventTarget(), { visibilityState: "visible" });
    const storage = new TestStorage();
    const store = createVaultStore({
      storage,
      lifecycle: { window: windowTarget, document: documentTarget },
    });
    await store.loadVaultOnStart();
    const stop = store.startPipeline();
    storage.writes.length = 0;
    await store.commitVaultLater(touch("x", (item) => item));
    documentTarget.dispatchEvent(new Event("visibilitychange"));
    await idleRounds();
    expect(vaultWrites(storage)).toBe(0);
    documentTarget.visibilityState = "hidden";
    documentTarget.dispatchEvent(new Event("visibilitychange"));
    await until(() => vaultWrites(storage) === 1);
    await store.commitVaultLater((data) => data);
    windowTarget.dispatchEvent(new Event("pagehide"));
    await until(() => vaultWrites(storage) === 2);
    // Stopping writes what is pending once more, then nothing listens any longer.
    await store.commitVaultLater((data) => data);
    stop();
    await until(() => vaultWrites(storage) === 3);
    await store.commitVaultLater((data) => data);
    windowTarget.dispatchEvent(new Event("pagehide"));
    await vi.advanceTimersByTimeAsync(5_000);
    await idleRounds();
    expect(vaultWrites(storage)).toBe(3);
  });
});

describe("load at start", () => {
  it("creates the key and an empty vault on the first run, and opens them again", async () => {
    const storage = new TestStorage();
    const store = createVaultStore({ storage, lifecycle: {} });
    const result = await store.loadVaultOnStart();
    if (!result.ok) throw new Error(result.error);
    expect(storage.writes.map(([key]) => key)).toEqual([KEY_DEVICE_KEY, KEY_VAULT]);
    expect(result.data.items).toEqual([]);
    expect(result.data.folders.snippet).toEqual([...standardStages]);
    expect(store.status()).toBe("loaded");

    const reopened = await readVault(storage);
    expect(reopened.deviceKey).toBe(result.deviceKey);
    expect(reopened.data).toEqual(result.data);
    const again = await createVaultStore({ storage, lifecycle: {} }).loadVaultOnStart();
    expect(again).toMatchObject({ ok: true, deviceKey: result.deviceKey, data: result.data });
    expect(storage.writes).toHaveLength(2);
  });

  it.each([
    ["a vault without its key", "no key", saveMessages.startupUnavailable],
    ["a vault that is not an envelope", "garbage", saveMessages.startupUnreadable],
    ["a vault under another key", "other key", saveMessages.startupUnreadable],
  ])("fails on %s and changes nothing stored", async (_name, setup, message) => {
    const storage = new TestStorage();
    const envelope = await encryptVault(buildVault([], undefined, 1), newDeviceKey());
    if (setup !== "no key") await writeDeviceKey(newDeviceKey(), storage);
    storage.setItem(KEY_VAULT, setup === "garbage" ? "not json" : JSON.stringify(envelope));
    const before = [...storage.writes];
    const store = createVaultStore({ storage, lifecycle: {} });
    expect(await store.loadVaultOnStart()).toEqual({ ok: false, error: message });
    expect(store.status()).toBe("failed");
    expect(store.startupError()).toBe(message);
    expect(storage.writes).toEqual(before);
  });
});

describe("refresh context", () => {
  async function loadWith(context: unknown) {
    const storage = new TestStorage();
    await createVaultStore({ storage, lifecycle: {} }).loadVaultOnStart();
    const store = createVaultStore({ storage, lifecycle: {} });
    storage.setItem(KEY_REFRESH_CONTEXT, JSON.stringify(context));
    const result = await store.loadVaultOnStart();
    expect(storage.getItem(KEY_REFRESH_CONTEXT)).toBeNull();
    if (!result.ok) throw new Error(result.error);
    return result;
  }

  const memo = { activeKind: "snippet", productFilter: "全部产品", query: "hi" };

  it.each([
    ["a stage folder that exists", { ...memo, activeFolder: "folder:产品样品" }, "folder:产品样品"],
    ["a folder that is gone", { ...memo, activeFolder: "folder:旧目录" }, "all"],
    ["the snippet unfiled view", { ...memo, activeFolder: "uncategorized" }, "all"],
    [
      "the note unfiled view",
      { ...memo, activeKind: "secret", activeFolder: "uncategorized" },
      "uncategorized",
    ],
  ])("restores %s", async (_name, context, view) => {
    const result = await loadWith({ ...context, imageView: true });
    expect(result.restored?.view).toBe(view);
    expect(result.restored?.query).toBe("hi");
    expect(result.imageView).toBe(true);
  });

  it("ignores a memo with a non-text field, and counts only a true image view", async () => {
    const result = await loadWith({ ...memo, activeFolder: "all", query: 5, imageView: "yes" });
    expect(result.restored).toBeUndefined();
    expect(result.imageView).toBe(false);
  });
});

describe("reload", () => {
  const request = {
    kind: "snippet" as const,
    view: "folder:客户跟进",
    productFilter: "全部产品",
    query: "q",
    imageView: false,
  };

  it("on the desktop keeps the view for the next load and relaunches once", async () => {
    const relaunch = vi.fn();
    const { storage, store, toasts, stop } = await openStore({ relaunch });
    await store.commitVaultLater(touch("a", (item) => ({ ...item, pinned: true })));
    const cancelDrags = vi.fn();
    expect(await store.refreshVault({ ...request, cancelDrags })).toEqual({
      status: "relaunching",
    });
    expect(cancelDrags).toHaveBeenCalled();
    expect(itemOf((await readVault(storage)).data, "a")?.pinned).toBe(true);
    expect(JSON.parse(storage.getItem(KEY_REFRESH_CONTEXT)!)).toEqual({
      activeKind: "snippet",
      activeFolder: "folder:客户跟进",
      productFilter: "全部产品",
      query: "q",
      imageView: false,
    });
    expect(toasts).toEqual([[saveMessages.reloading, undefined, 0]]);
    expect(relaunch).toHaveBeenCalledTimes(1);
    expect(await store.refreshVault(request)).toEqual({ status: "ignored" });
    stop();
  });

  it("in a browser swaps in the stored document; a failure leaves it and removes the memo", async () => {
    const { storage, store, toasts, stop } = await openStore();
    const outcome = await store.refreshVault({ ...request, view: "folder:gone" });
    expect(outcome).toMatchObject({ status: "refreshed", view: "all" });
    expect(toasts).toEqual([[saveMessages.refreshed, undefined, 1800]]);

    const shown = store.currentVault();
    storage.setItem(KEY_VAULT, "damaged");
    storage.setItem(KEY_REFRESH_CONTEXT, "{}");
    expect(await store.refreshVault(request)).toEqual({ status: "failed" });
    expect(store.currentVault()).toBe(shown);
    expect(storage.getItem(KEY_REFRESH_CONTEXT)).toBeNull();
    expect(toasts[1]).toEqual([saveMessages.refreshFailed, "error", 2400]);
    expect(store.isRefreshing()).toBe(false);
    stop();
  });
});

describe("automatic trash purge", () => {
  const day = 86_400_000;
  const now = 100 * day;

  it("removes items trashed before the retention, keeps the rest, and does nothing at 0", async () => {
    const items = [
      { ...snippet("old"), deletedAt: now - 8 * day },
      { ...snippet("edge"), deletedAt: now - 7 * day },
      { ...snippet("live") },
      { id: "note", kind: "secret" as const, label: "n", secret: "s", deletedAt: now - 30 * day },
    ];
    const { store, storage, stop } = await openStore(undefined, new TestStorage(), items);
    expect(await store.purgeExpiredTrash(0, now)).toBe(0);
    expect(vaultWrites(storage)).toBe(0);
    expect(await store.purgeExpiredTrash(7, now)).toBe(2);
    expect(store.currentVault().items.map((item) => item.id)).toEqual(["edge", "live"]);
    expect((await readVault(storage)).data.items).toHaveLength(2);
    stop();
  });

  it("keeps an item restored before its purge ran, and reports a failed purge", async () => {
    const items = [{ ...snippet("old"), deletedAt: 1 }];
    const { store, storage, toasts, stop } = await openStore(undefined, new TestStorage(), items);
    const restore = store.commitVault(touch("old", ({ deletedAt: _gone, ...item }) => item));
    expect(await store.purgeExpiredTrash(7, now)).toBe(0);
    await restore;
    expect(store.currentVault().items).toHaveLength(1);

    await store.commitVault(touch("old", (item) => ({ ...item, deletedAt: 1 })));
    storage.failVaultWrites = 1;
    expect(await store.purgeExpiredTrash(7, now)).toBe(0);
    expect(store.currentVault().items).toHaveLength(1);
    expect(toasts).toEqual([[saveMessages.trashPurgeFailed, "error", 2800]]);
    stop();
  });
});
