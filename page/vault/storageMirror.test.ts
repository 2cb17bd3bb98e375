import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QuilletDesktop } from "../bridge/desktop";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { readVault } from "./vaultEnvelope";
import { standardStages } from "./stages";
import { saveMessages, trySave } from "./saveMessages";
import {
  KEY_AI_KEY_WEB,
  KEY_MIRROR_SEQ,
  KEY_REFRESH_CONTEXT,
  KEY_THEME,
  KEY_VAULT,
  KEY_WEB_BACKUPS,
} from "../storage/storageKeys";
import { setItemMirrored } from "../storage/mirroredWrite";
import { recordDigest } from "./mirrorFile";
import { localMirrorSeq } from "./storageMirror";
import { FakeMirrorShell } from "./testing/fakeMirror";
import type { VaultData, VaultItem } from "./types";
import { createVaultStore, type VaultStore } from "./vaultStore";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const NO_SPACE = "no-space";
const IO_ERROR = "Input/output error (os error 5)";

function snippet(id: string): VaultItem {
  return { id, kind: "snippet", label: id, secret: "text " + id, folder: standardStages[0] };
}

const withItem = (id: string) => (data: VaultData) => ({
  ...data,
  items: [snippet(id), ...data.items],
});

async function until(condition: () => boolean): Promise<void> {
  for (let round = 0; round < 20_000 && !condition(); round += 1) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  expect(condition()).toBe(true);
}

function flushBridge() {
  const listeners = new Set<() => void>();
  const flushDone = vi.fn();
  const extra: QuilletDesktop = {
    onFlushRequest: (callback) => {
      listeners.add(callback);
      return () => listeners.delete(callback);
    },
    flushDone,
  };
  return { extra, flushDone, request: () => listeners.forEach((listener) => listener()) };
}

interface Opened {
  shell: FakeMirrorShell;
  storage: MemoryStorage;
  store: VaultStore;
  toasts: string[];
}

async function openStore(
  extra: QuilletDesktop = {},
  storage = new MemoryStorage(),
  shell = new FakeMirrorShell(),
) {
  const toasts: string[] = [];
  const bridge = shell.bridge(extra);
  const store = createVaultStore({
    storage,
    toast: (message) => toasts.push(message),
    bridge: () => bridge,
    lifecycle: {},
  });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  store.startPipeline();
  return { shell, storage, store, toasts } satisfies Opened;
}

const mirroredItems = async (opened: Opened) => {
  const records = opened.shell.file()?.records ?? {};
  const copy = new MemoryStorage();
  for (const [key, value] of Object.entries(records)) copy.setItem(key, value);
  return (await readVault(copy)).data.items.map((item) => item.id);
};

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("a save through the mirror", () => {
  it("writes local storage first and is confirmed only once the mirror answered", async () => {
    const opened = await openStore();
    const { shell, storage, store } = opened;
    expect(shell.file()?.records[KEY_VAULT]).toBe(storage.getItem(KEY_VAULT));
    shell.hold = true;
    let settled = false;
    const save = store.commitVault(withItem("new")).then(() => {
      settled = true;
    });
    await until(() => shell.heldCount() === 1);
    expect((await readVault(storage)).data.items.map((item) => item.id)).toEqual(["new"]);
    expect(settled).toBe(false);
    shell.release();
    await save;
    expect(await mirroredItems(opened)).toEqual(["new"]);
    expect(shell.file()?.seq).toBe(localMirrorSeq(storage));
  });

  it("holds every copied record byte for byte, and nothing that never leaves the install", async () => {
    const storage = new MemoryStorage();
    const odd = 'lone \ud800 surrogate, "quotes", \\ and \u2028';
    storage.setItem(KEY_THEME, odd);
    storage.setItem(KEY_AI_KEY_WEB, "browser key");
    storage.setItem(KEY_WEB_BACKUPS, "{}");
    storage.setItem(KEY_REFRESH_CONTEXT, "{}");
    const opened = await openStore({}, storage);
    await opened.store.commitVault(withItem("a"));
    const records = opened.shell.file()?.records ?? {};
    expect(records[KEY_THEME]).toBe(odd);
    expect(Object.keys(records)).not.toContain(KEY_AI_KEY_WEB);
    expect(Object.keys(records)).not.toContain(KEY_WEB_BACKUPS);
    expect(Object.keys(records)).not.toContain(KEY_REFRESH_CONTEXT);
    expect(Object.keys(records)).not.toContain(KEY_MIRROR_SEQ);
  });

  it.each([
    [NO_SPACE, saveMessages.storageFull],
    [IO_ERROR, saveMessages.saveFailed + "（原因：磁盘读写出错）"],
    [
      "Read-only file system (os error 30)",
      saveMessages.saveFailed + "（原因：数据所在的磁盘是只读的）",
    ],
    [
      "Is a directory (os error 21)",
      saveMessages.saveFailed + "（原因：Is a directory (os error 21)）",
    ],
  ])(
    "a mirror failing with %s is not confirmed, leaves both copies as confirmed, and the retry writes",
    async (reply, shown) => {
      const opened = await openStore();
      const { shell, storage, store } = opened;
      await store.commitVault(withItem("kept"));
      const confirmed = storage.getItem(KEY_VAULT);
      const confirmedSeq = localMirrorSeq(storage);
      shell.failWith = reply;
      const result = await trySave(() => store.commitVault(withItem("refused")));
      expect(result).toEqual({ saved: false, error: shown });
      await trySave(() => store.commitVault(withItem("refused")));
      expect(storage.getItem(KEY_VAULT)).toBe(confirmed);
      // A number counts once its file is on disk: failed writes never make local storage newer.
      expect(localMirrorSeq(storage)).toBe(confirmedSeq);
      expect(shell.file()?.seq).toBe(confirmedSeq);
      expect(await mirroredItems(opened)).toEqual(["kept"]);
      expect(store.currentVault().items.map((item) => item.id)).toEqual(["kept"]);

      shell.failWith = "";
      expect((await trySave(() => store.commitVault(withItem("refused")))).saved).toBe(true);
      expect(await mirroredItems(opened)).toEqual(["refused", "kept"]);
      expect(shell.file()?.seq).toBe(confirmedSeq + 1);
      expect(localMirrorSeq(storage)).toBe(confirmedSeq + 1);
    },
  );

  it("keeps a deferred change pending after a failed mirror and writes it on the next trigger", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const opened = await openStore();
    const { shell, store, toasts } = opened;
    await store.commitVault(withItem("a"));
    shell.failWith = NO_SPACE;
    await store.commitVaultLater((data) => ({
      ...data,
      items: data.items.map((item) => ({ ...item, pinned: true })),
    }));
    await vi.advanceTimersByTimeAsync(1_000);
    await until(() => toasts.includes(saveMessages.storageFull));
    expect(store.hasPendingWrites()).toBe(true);

    shell.failWith = IO_ERROR;
    await store.flushPendingWrites();
    expect(toasts).toContain(saveMessages.laterSaveFailed);
    shell.failWith = "";
    await store.flushPendingWrites();
    expect(store.hasPendingWrites()).toBe(false);
    const records = shell.file()?.records ?? {};
    const copy = new MemoryStorage();
    for (const [key, value] of Object.entries(records)) copy.setItem(key, value);
    expect((await readVault(copy)).data.items[0]?.pinned).toBe(true);
  });

  it("makes the exit flush write records set directly, and answers only once the mirror has them", async () => {
    const { extra, flushDone, request } = flushBridge();
    const opened = await openStore(extra);
    const { shell, storage } = opened;
    const before = shell.saves.length;
    request();
    await until(() => flushDone.mock.calls.length === 1);
    expect(shell.saves.length).toBe(before);

    storage.setItem(KEY_THEME, "dark");
    shell.failWith = NO_SPACE;
    request();
    await until(() => shell.saves.length === before && storage.getItem(KEY_MIRROR_SEQ) !== null);
    await opened.store.flushPendingWrites();
    expect(flushDone).toHaveBeenCalledTimes(1);

    shell.failWith = "";
    request();
    await until(() => flushDone.mock.calls.length === 2);
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");
  });

  it("hashes at a run's first save only the records changed since the start's check", async () => {
    const theme = "a theme record the start's check hashes";
    const earlier = await openStore();
    earlier.storage.setItem(KEY_THEME, theme);
    await earlier.store.commitVault(withItem("a"));
    // The next run: the same records and the same file, which agree.
    const storage = new MemoryStorage();
    for (const [key, value] of Object.entries(earlier.shell.file()?.records ?? {})) {
      storage.setItem(key, value);
    }
    const digested: string[] = [];
    const digest = crypto.subtle.digest.bind(crypto.subtle);
    vi.spyOn(crypto.subtle, "digest").mockImplementation(async (algorithm, data) => {
      digested.push(new TextDecoder().decode(data as Uint8Array));
      return digest(algorithm, data);
    });
    const next = await openStore({}, storage, earlier.shell);
    expect(digested).toContain(theme);
    digested.length = 0;
    await next.store.commitVault(withItem("b"));
    expect(await mirroredItems(next)).toEqual(["b", "a"]);
    expect(digested).not.toContain(theme);
    expect(next.shell.file()?.digests?.[KEY_THEME]).toBe(await recordDigest(theme));
  });

  it("shares one write among saves that arrive while one is on its way", async () => {
    const opened = await openStore();
    const { shell, store } = opened;
    const before = shell.saves.length;
    shell.hold = true;
    const first = store.commitVault(withItem("a"));
    await until(() => shell.heldCount() === 1);
    const second = store.commitVault(withItem("b"));
    const third = store.commitVault(withItem("c"));
    await until(() => shell.heldCount() === 1);
    shell.hold = false;
    shell.release();
    await Promise.all([first, second, third]);
    expect(await mirroredItems(opened)).toEqual(["c", "b", "a"]);
    // The vault chain writes one at a time; the mirror writes follow in order.
    const seqs = shell.saves.slice(before).map((file) => file.seq);
    expect(seqs).toEqual([...seqs].sort((x, y) => x - y));
  });

  it("rolls a refused setting back only where no later pick replaced it, of any text", async () => {
    const { shell, storage } = await openStore();
    const bridge = shell.bridge();
    shell.hold = true;
    shell.failWith = NO_SPACE;
    const first = setItemMirrored(storage, KEY_THEME, "dark", bridge);
    await until(() => shell.heldCount() === 1);
    // Picked while the first is on its way: light, then dark again.
    const second = setItemMirrored(storage, KEY_THEME, "light", bridge);
    const third = setItemMirrored(storage, KEY_THEME, "dark", bridge);
    shell.release();
    await expect(first).rejects.toThrow();
    shell.failWith = "";
    await until(() => shell.heldCount() === 1);
    shell.hold = false;
    shell.release();
    await Promise.all([second, third]);
    expect(storage.getItem(KEY_THEME)).toBe("dark");
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");
  });
});
