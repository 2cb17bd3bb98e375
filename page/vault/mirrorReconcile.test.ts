import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage, storageSnapshot } from "../crypto/testing/memoryStorage";
import { reconcileAction, reconcileWithMirror } from "./mirrorReconcile";
import { saveMessages } from "./saveMessages";
import { standardStages } from "./stages";
import { KEY_DEVICE_KEY, KEY_MIRROR_SEQ, KEY_THEME, KEY_VAULT } from "./storageKeys";
import { encodeMirror, parseMirror, type MirrorFile } from "./storageMirror";
import { FakeMirrorShell } from "./testing/fakeMirror";
import type { VaultData } from "./types";
import { createVaultStore } from "./vaultStore";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const ENVELOPE = JSON.stringify({
  version: 1,
  salt: "AAAA",
  iv: "AAAA",
  ciphertext: "AAAA",
  iterations: 310000,
});
const OTHER_ENVELOPE = ENVELOPE.replaceAll("AAAA", "BBBB");

function mirrorOf(seq: number, vault: string | undefined): MirrorFile {
  const records: Record<string, string> = vault === undefined ? {} : { [KEY_VAULT]: vault };
  return { format: "quillet-storage-mirror", version: 1, seq, savedAt: 1_000, records };
}

function localOf(seq: number | undefined, vault: string | undefined): MemoryStorage {
  const storage = new MemoryStorage();
  if (vault !== undefined) storage.setItem(KEY_VAULT, vault);
  if (seq !== undefined) storage.setItem(KEY_MIRROR_SEQ, String(seq));
  return storage;
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("which copy wins at start", () => {
  it.each([
    ["both equal", localOf(4, ENVELOPE), mirrorOf(4, ENVELOPE), "none"],
    [
      "local storage lost its vault",
      localOf(undefined, undefined),
      mirrorOf(4, ENVELOPE),
      "restore",
    ],
    ["local storage is older", localOf(3, OTHER_ENVELOPE), mirrorOf(4, ENVELOPE), "restore"],
    ["local vault truncated", localOf(4, ENVELOPE.slice(0, 20)), mirrorOf(4, ENVELOPE), "restore"],
    ["local storage is newer", localOf(5, OTHER_ENVELOPE), mirrorOf(4, ENVELOPE), "rewrite"],
    ["no mirror yet", localOf(2, ENVELOPE), undefined, "rewrite"],
    ["the mirror's vault is damaged", localOf(4, ENVELOPE), mirrorOf(4, "{"), "rewrite"],
    ["a newer mirror with a damaged vault", localOf(3, ENVELOPE), mirrorOf(4, "{"), "rewrite"],
    ["nothing anywhere: a first run", localOf(undefined, undefined), undefined, "none"],
    [
      "a mirror with no vault, none local",
      localOf(undefined, undefined),
      mirrorOf(4, undefined),
      "none",
    ],
  ] as const)("%s", (_case, storage, mirror, action) => {
    expect(reconcileAction(storage, mirror)).toBe(action);
  });

  it("reads only whole mirror files", () => {
    const good = encodeMirror(3, 5, JSON.stringify({ [KEY_VAULT]: ENVELOPE }));
    expect(parseMirror(good)?.seq).toBe(3);
    expect(parseMirror(good.slice(0, good.length - 1))).toBeUndefined();
    expect(parseMirror(new Uint8Array())).toBeUndefined();
    expect(parseMirror(encodeMirror(0, 5, "{}"))).toBeUndefined();
    expect(parseMirror(encodeMirror(3, 5, JSON.stringify({ [KEY_VAULT]: 1 })))).toBeUndefined();
  });
});

describe("reconciling with the shell's mirror", () => {
  it("writes the mirror's records back exactly and removes copied keys it does not hold", async () => {
    const shell = new FakeMirrorShell();
    shell.bytes = encodeMirror(
      7,
      1_234,
      JSON.stringify({ [KEY_VAULT]: ENVELOPE, [KEY_THEME]: "dark" }),
    );
    const storage = localOf(6, OTHER_ENVELOPE);
    storage.setItem("quillet.open-card", "gone");
    storage.setItem("quillet:refresh-context", "kept");
    const outcome = await reconcileWithMirror(storage, shell.bridge());
    expect(outcome).toEqual({ action: "restored", savedAt: 1_234 });
    expect(storage.getItem(KEY_VAULT)).toBe(ENVELOPE);
    expect(storage.getItem(KEY_THEME)).toBe("dark");
    expect(storage.getItem("quillet.open-card")).toBeNull();
    expect(storage.getItem("quillet:refresh-context")).toBe("kept");
    expect(storage.getItem(KEY_MIRROR_SEQ)).toBe("7");
    expect(shell.saves).toHaveLength(0);
  });

  it("rewrites the mirror when local storage is newer, and changes nothing when equal", async () => {
    const shell = new FakeMirrorShell();
    shell.bytes = encodeMirror(4, 1, JSON.stringify({ [KEY_VAULT]: ENVELOPE }));
    const storage = localOf(5, OTHER_ENVELOPE);
    expect((await reconcileWithMirror(storage, shell.bridge())).action).toBe("mirror-rewritten");
    expect(shell.file()?.records[KEY_VAULT]).toBe(OTHER_ENVELOPE);
    const seq = shell.file()?.seq;
    expect(storage.getItem(KEY_MIRROR_SEQ)).toBe(String(seq));

    const before = storageSnapshot(storage);
    expect((await reconcileWithMirror(storage, shell.bridge())).action).toBe("none");
    expect(storageSnapshot(storage)).toBe(before);
    expect(shell.file()?.seq).toBe(seq);
  });

  it("leaves local storage alone when the mirror cannot be read, and in a browser", async () => {
    const storage = localOf(1, ENVELOPE);
    const before = storageSnapshot(storage);
    const failing = {
      mirrorRead: () => Promise.reject(new Error("Permission denied (os error 13)")),
    };
    expect((await reconcileWithMirror(storage, failing)).action).toBe("unread");
    expect((await reconcileWithMirror(storage, undefined)).action).toBe("none");
    expect(storageSnapshot(storage)).toBe(before);
  });

  it("brings a saved vault back at start when local storage lost it, and says when it was from", async () => {
    const shell = new FakeMirrorShell();
    const bridge = shell.bridge();
    const first = new MemoryStorage();
    const store = createVaultStore({ storage: first, bridge: () => bridge, lifecycle: {} });
    expect((await store.loadVaultOnStart()).ok).toBe(true);
    const saved = await store.commitVault((data: VaultData) => ({
      ...data,
      items: [
        { id: "kept", kind: "snippet", label: "kept", secret: "s", folder: standardStages[0] },
      ],
    }));

    // The same install (its IndexedDB wrapping key stays), its local-storage file gone.
    const lost = new MemoryStorage();
    const again = createVaultStore({ storage: lost, bridge: () => bridge, lifecycle: {} });
    const loaded = await again.loadVaultOnStart();
    expect(loaded.ok && loaded.recoveredAt).toBe(shell.file()?.savedAt);
    expect(again.currentVault().items).toEqual(saved.items);
    expect(lost.getItem(KEY_DEVICE_KEY)).toBe(first.getItem(KEY_DEVICE_KEY));
  });
});

describe("a start that finds no stored vault", () => {
  it("is lost data, not a first run, while daily backups exist: nothing is written until the choice", async () => {
    const shell = new FakeMirrorShell();
    const bridge = shell.bridge();
    const storage = new MemoryStorage();
    const store = createVaultStore({
      storage,
      bridge: () => bridge,
      lifecycle: {},
      hasDailyBackups: async () => true,
    });
    const loaded = await store.loadVaultOnStart();
    expect(loaded).toEqual({ ok: false, error: saveMessages.startupMissing });
    expect(storage.writes).toEqual([]);
    expect(shell.saves).toHaveLength(0);

    await store.startEmptyVault();
    expect(storage.getItem(KEY_DEVICE_KEY)).not.toBeNull();
    const reopened = createVaultStore({
      storage,
      bridge: () => bridge,
      lifecycle: {},
      hasDailyBackups: async () => true,
    });
    expect((await reopened.loadVaultOnStart()).ok).toBe(true);
    expect(shell.file()?.records[KEY_VAULT]).toBe(storage.getItem(KEY_VAULT));
  });

  it("is a first run without daily backups, and when the mirror still holds the vault it comes back", async () => {
    const shell = new FakeMirrorShell();
    const bridge = shell.bridge();
    const first = createVaultStore({
      storage: new MemoryStorage(),
      bridge: () => bridge,
      lifecycle: {},
    });
    expect((await first.loadVaultOnStart()).ok).toBe(true);
    const lost = new MemoryStorage();
    const again = createVaultStore({
      storage: lost,
      bridge: () => bridge,
      lifecycle: {},
      hasDailyBackups: async () => true,
    });
    const loaded = await again.loadVaultOnStart();
    expect(loaded.ok && loaded.recoveredAt).toBeTypeOf("number");
  });
});

describe("a key record whose wrapping key is gone", () => {
  it("opens with the newest daily backup's key when that key opens the vault, else stays unreadable", async () => {
    const storage = new MemoryStorage();
    const first = createVaultStore({ storage, lifecycle: {} });
    expect((await first.loadVaultOnStart()).ok).toBe(true);
    await first.commitVault((data: VaultData) => ({
      ...data,
      items: [
        { id: "kept", kind: "snippet", label: "kept", secret: "s", folder: standardStages[0] },
      ],
    }));
    const key = first.deviceKey();
    // IndexedDB lost: the stored key record can never be opened again.
    vi.stubGlobal("indexedDB", new IDBFactory());
    const before = storageSnapshot(storage);

    const wrong = createVaultStore({
      storage,
      lifecycle: {},
      dailyDeviceKey: async () => "A".repeat(43) + "=",
    });
    expect(await wrong.loadVaultOnStart()).toEqual({
      ok: false,
      error: saveMessages.startupUnreadable,
    });
    expect(storageSnapshot(storage)).toBe(before);

    const rescued = createVaultStore({ storage, lifecycle: {}, dailyDeviceKey: async () => key });
    expect((await rescued.loadVaultOnStart()).ok).toBe(true);
    expect(rescued.currentVault().items.map((item) => item.id)).toEqual(["kept"]);
    // Stored again under the new wrapping key: the next start needs no backup.
    const next = createVaultStore({ storage, lifecycle: {} });
    expect((await next.loadVaultOnStart()).ok).toBe(true);
    expect(next.deviceKey()).toBe(key);
  });
});
