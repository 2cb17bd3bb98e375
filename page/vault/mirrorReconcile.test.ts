import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage, storageSnapshot } from "../storage/testing/memoryStorage";
import { encodeMirror, parseMirror } from "./mirrorFile";
import { mirrorRecordFit, mirrorStanding } from "./mirrorReconcile";
import { readReplacedRecords } from "./replacedRecords";
import { saveMessages } from "./saveMessages";
import { standardStages } from "./stages";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_DEVICE_KEY,
  KEY_MIRROR_SEQ,
  KEY_OPEN_CARD,
  KEY_THEME,
  KEY_VAULT,
} from "../storage/storageKeys";
import { reconcileWithMirror } from "./storageMirror";
import { FakeMirrorShell } from "./testing/fakeMirror";
import { withRecords } from "./testing/mirrorHead";
import { openAccountItemStore } from "../crypto/accountItemStore";
import type { VaultData } from "./types";
import { createVaultStore } from "./vaultStore";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const withSnippet = (id: string) => (data: VaultData) => ({
  ...data,
  items: [
    { id, kind: "snippet" as const, label: id, secret: "text " + id, folder: standardStages[0] },
    ...data.items,
  ],
});

type Records = Record<string, string>;

function recordsOf(storage: Storage): Records {
  const records: Records = {};
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index) as string;
    if (key !== KEY_MIRROR_SEQ) records[key] = storage.getItem(key) as string;
  }
  return records;
}

function storageOf(records: Records, seq?: number): MemoryStorage {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(records)) storage.setItem(key, value);
  if (seq !== undefined) storage.setItem(KEY_MIRROR_SEQ, String(seq));
  storage.writes.length = 0;
  return storage;
}

const mirrorBytes = (records: Records, seq: number, savedAt = 1_000) =>
  encodeMirror(seq, savedAt, JSON.stringify(records));

/** One install's records at two confirmed saves: "one" alone, then "one" and "two". */
async function twoSaves(): Promise<{ older: Records; newer: Records }> {
  const shell = new FakeMirrorShell();
  const bridge = shell.bridge();
  const storage = new MemoryStorage();
  const store = createVaultStore({ storage, bridge: () => bridge, lifecycle: {} });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  await store.commitVault(withSnippet("one"));
  await openAccountItemStore(store.deviceKey(), storage).put({ id: "login" });
  const older = recordsOf(storage);
  await store.commitVault(withSnippet("two"));
  return { older, newer: recordsOf(storage) };
}

/** The snippet ids a start over these records opens, or the start-up error. */
async function openedIds(storage: Storage, shell: FakeMirrorShell): Promise<string[] | string> {
  const bridge = shell.bridge();
  const store = createVaultStore({ storage, bridge: () => bridge, lifecycle: {} });
  const loaded = await store.loadVaultOnStart();
  return loaded.ok ? store.currentVault().items.map((item) => item.id) : loaded.error;
}

/** One ciphertext character changed: the envelope still parses, and no longer decrypts. */
/** The envelope with one character of its ciphertext changed, at `at`. */
function tampered(envelope: string, at = 4): string {
  const parsed = JSON.parse(envelope) as { ciphertext: string };
  const flip = parsed.ciphertext[at] === "A" ? "B" : "A";
  parsed.ciphertext = parsed.ciphertext.slice(0, at) + flip + parsed.ciphertext.slice(at + 1);
  return JSON.stringify(parsed);
}

describe("which copy wins at start", () => {
  const file = (seq: number) => parseMirror(encodeMirror(seq, 1, "{}"));
  it.each([
    ["no mirror on disk", null, 4, "absent"],
    ["bytes that are no mirror file", undefined, 4, "damaged"],
    [
      "a mirror below local storage's number: put back from before a confirmed write",
      file(3),
      4,
      "older",
    ],
    ["a mirror at local storage's number", file(4), 4, "candidate"],
    ["a mirror above it: local storage dropped the number's write", file(5), 4, "candidate"],
    ["no number in local storage", file(1), 0, "candidate"],
  ] as const)("%s", (_case, mirror, localSeq, standing) => {
    expect(mirrorStanding(mirror, localSeq)).toBe(standing);
  });

  it.each([
    ["whole and opening", true, "opens", true],
    ["whole, no key at hand to try it", true, "unknown", true],
    ["its digest does not match", false, "opens", false],
    ["whole by its digest, yet it does not open", true, "fails", false],
  ] as const)("a mirror record %s replaces local storage's: %s", (_case, whole, proof, fit) => {
    expect(mirrorRecordFit({ mirrorWhole: whole, mirrorProof: proof })).toBe(fit);
  });

  it("reads only whole mirror files", () => {
    const good = encodeMirror(3, 5, JSON.stringify({ [KEY_VAULT]: "{}" }));
    expect(parseMirror(good)?.seq).toBe(3);
    expect(parseMirror(good.slice(0, good.length - 1))).toBeUndefined();
    expect(parseMirror(new Uint8Array())).toBeUndefined();
    expect(parseMirror(encodeMirror(0, 5, "{}"))).toBeUndefined();
    expect(parseMirror(encodeMirror(3, 5, JSON.stringify({ [KEY_VAULT]: 1 })))).toBeUndefined();
  });
});

/** Records one install saved, and the mirror file its last save wrote. */
async function savedFile(): Promise<{ records: Records; bytes: Uint8Array; seq: number }> {
  const shell = new FakeMirrorShell();
  const bridge = shell.bridge();
  const storage = new MemoryStorage();
  const store = createVaultStore({ storage, bridge: () => bridge, lifecycle: {} });
  expect((await store.loadVaultOnStart()).ok).toBe(true);
  await store.commitVault(withSnippet("one"));
  await openAccountItemStore(store.deviceKey(), storage).put({ id: "login" });
  await store.commitVault(withSnippet("two"));
  const bytes = shell.bytes as Uint8Array;
  return { records: recordsOf(storage), bytes, seq: parseMirror(bytes)?.seq ?? 0 };
}

describe("the start reads the mirror's records only where one may differ", () => {
  type Shape = (saved: { records: Records; bytes: Uint8Array; seq: number }) => {
    local: Records;
    localSeq: number;
    file: Uint8Array;
    failHead?: boolean;
  };
  it.each<[string, string, boolean, Shape]>([
    [
      "a file this build saved, equal to local storage",
      "none",
      false,
      ({ records, bytes, seq }) => ({ local: records, localSeq: seq - 2, file: bytes }),
    ],
    [
      "a record local storage dropped",
      "restored",
      true,
      ({ records, bytes, seq }) => ({
        local: { ...records, [KEY_ACCOUNT_ITEMS]: "" },
        localSeq: seq,
        file: bytes,
      }),
    ],
    [
      "a record damaged on disk under its head as saved",
      "mirror-rewritten",
      true,
      ({ records, bytes, seq }) => ({
        local: records,
        localSeq: seq,
        file: withRecords(bytes, { ...records, [KEY_VAULT]: tampered(records[KEY_VAULT]) }),
      }),
    ],
    [
      "a copy older than local storage's number",
      "mirror-rewritten",
      false,
      ({ records, bytes, seq }) => ({ local: records, localSeq: seq + 1, file: bytes }),
    ],
    [
      "a file of an earlier version, without the digest of its records",
      "none",
      true,
      ({ records, seq }) => ({
        local: records,
        localSeq: seq,
        file: mirrorBytes(records, seq),
      }),
    ],
    [
      "a shell that cannot tell the head",
      "none",
      true,
      ({ records, bytes, seq }) => ({ local: records, localSeq: seq, file: bytes, failHead: true }),
    ],
  ])("%s: %s, the whole file read: %s", async (_case, action, readWhole, shape) => {
    const { local, localSeq, file, failHead } = shape(await savedFile());
    const storage = storageOf(local, localSeq);
    const shell = new FakeMirrorShell();
    shell.bytes = file;
    const bridge = shell.bridge();
    if (failHead) bridge.mirrorReadHead = () => Promise.reject(new Error("no such command"));
    expect((await reconcileWithMirror(storage, bridge)).action).toBe(action);
    expect(shell.wholeReads > 0).toBe(readWhole);
    // Whichever way it was read, both sides end with the records that open, under one number.
    const records = shell.file()?.records;
    expect(recordsOf(storage)).toEqual(records);
    expect(storage.getItem(KEY_MIRROR_SEQ)).toBe(String(shell.file()?.seq));
  });
});

describe("the start against the real records of one install", () => {
  it("brings back every record that differs from a mirror that opens, whatever the numbers say", async () => {
    const { older, newer } = await twoSaves();
    const cases: Array<[string, MemoryStorage, boolean]> = [
      // The near-full disk: WebKit dropped the big record and kept the later number.
      ["local vault behind under an equal number", storageOf(older, 9), false],
      ["the vault record lost", storageOf({ ...newer, [KEY_VAULT]: "" }, 9), true],
      ["the vault record truncated", storageOf({ ...newer, [KEY_VAULT]: "{" }, 9), true],
      ["nothing local at all", storageOf({}), true],
    ];
    for (const [name, storage, lost] of cases) {
      const shell = new FakeMirrorShell();
      shell.bytes = mirrorBytes(newer, 9, 4_321);
      expect(await reconcileWithMirror(storage, shell.bridge()), name).toEqual({
        action: "restored",
        savedAt: 4_321,
        lost,
        content: true,
      });
      expect(recordsOf(storage), name).toEqual(newer);
      expect(storage.getItem(KEY_MIRROR_SEQ), name).toBe("9");
      expect(shell.saves, name).toHaveLength(0);
    }
  });

  it.each([
    ["the login record", KEY_ACCOUNT_ITEMS],
    ["the wrapped device key", KEY_DEVICE_KEY],
  ])("brings back %s lost on its own, and opens with every phrase", async (_name, key) => {
    const { newer } = await twoSaves();
    const rest = { ...newer };
    delete rest[key];
    const storage = storageOf(rest, 9);
    const shell = new FakeMirrorShell();
    shell.bytes = mirrorBytes(newer, 9);
    expect(await openedIds(storage, shell)).toEqual(["two", "one"]);
    expect(recordsOf(storage)).toEqual(newer);
  });

  it("keeps the local records it replaces, and says nothing for a record of no content", async () => {
    const { older, newer } = await twoSaves();
    const storage = storageOf({ ...newer, [KEY_VAULT]: older[KEY_VAULT], [KEY_OPEN_CARD]: "x" });
    const shell = new FakeMirrorShell();
    shell.bytes = mirrorBytes({ ...newer, [KEY_THEME]: "dark" }, 9);
    await reconcileWithMirror(storage, shell.bridge());
    expect((await readReplacedRecords())?.records).toEqual({
      [KEY_VAULT]: older[KEY_VAULT],
      [KEY_OPEN_CARD]: "x",
      [KEY_THEME]: null,
    });

    const quiet = storageOf({ ...newer, [KEY_OPEN_CARD]: "x" });
    shell.bytes = mirrorBytes(newer, 9);
    const outcome = await reconcileWithMirror(quiet, shell.bridge());
    expect(outcome).toMatchObject({ action: "restored", content: false });
    expect(quiet.getItem(KEY_OPEN_CARD)).toBeNull();
  });

  it.each([
    [
      "a mirror vault that does not decrypt, under a higher number",
      (m: Records) => ({ ...m, [KEY_VAULT]: tampered(m[KEY_VAULT]) }),
    ],
    [
      "a mirror whose device key does not open",
      (m: Records) => ({ ...m, [KEY_DEVICE_KEY]: "not a key" }),
    ],
    ["an older mirror whose vault does not decrypt", (m: Records) => ({ ...m, [KEY_VAULT]: "{" })],
  ])(
    "leaves a good local vault when %s, and rewrites the mirror from it",
    async (_name, damage) => {
      const { newer } = await twoSaves();
      const storage = storageOf(newer, 9);
      const shell = new FakeMirrorShell();
      shell.bytes = mirrorBytes(damage(newer), 30);
      expect(await openedIds(storage, shell)).toEqual(["two", "one"]);
      expect(recordsOf(storage)).toEqual(newer);
      expect(shell.file()?.records).toEqual(newer);
    },
  );

  it("leaves both copies of a record damaged on both sides, nor reads the mirror's damage into a save, and changes nothing when the mirror cannot be read, nor in a browser", async () => {
    const { newer } = await twoSaves();
    const broken = { ...newer, [KEY_VAULT]: tampered(newer[KEY_VAULT]) };
    const storage = storageOf(broken, 9);
    const shell = new FakeMirrorShell();
    const mirrorBroken = {
      ...newer,
      // Damaged elsewhere: a second change at the same place could give the whole text back.
      [KEY_VAULT]: tampered(newer[KEY_VAULT], 6),
      [KEY_THEME]: "dark",
    };
    shell.bytes = mirrorBytes(mirrorBroken, 9);
    expect((await reconcileWithMirror(storage, shell.bridge())).action).toBe("restored");
    expect(recordsOf(storage)).toEqual({ ...broken, [KEY_THEME]: "dark" });
    expect(shell.file()?.records[KEY_VAULT]).toBe(mirrorBroken[KEY_VAULT]);

    const failing = {
      mirrorSave: () => Promise.resolve(),
      mirrorRead: () => Promise.reject(new Error("Permission denied (os error 13)")),
    };
    const unread = storageOf(newer);
    expect((await reconcileWithMirror(unread, failing)).action).toBe("unread");
    expect((await reconcileWithMirror(storageOf(newer), undefined)).action).toBe("none");
    expect(recordsOf(unread)).toEqual(newer);
  });

  it("keeps a mirror older than local storage's number aside and replaces nothing with it", async () => {
    const { older, newer } = await twoSaves();
    const storage = storageOf(newer, 12);
    const shell = new FakeMirrorShell();
    shell.bytes = mirrorBytes(older, 9);
    const kept = shell.bytes;
    expect((await reconcileWithMirror(storage, shell.bridge())).action).toBe("mirror-rewritten");
    expect(recordsOf(storage)).toEqual(newer);
    expect(shell.aside).toEqual([kept]);
    expect(shell.file()?.records).toEqual(newer);
    expect(shell.file()?.seq).toBe(13);
  });

  it("writes a first mirror from local storage, then finds both equal and writes nothing", async () => {
    const { newer } = await twoSaves();
    const storage = storageOf(newer, 4);
    const shell = new FakeMirrorShell();
    expect((await reconcileWithMirror(storage, shell.bridge())).action).toBe("mirror-rewritten");
    expect(shell.file()?.records).toEqual(newer);
    expect(storage.getItem(KEY_MIRROR_SEQ)).toBe(String(shell.file()?.seq));

    const again = storageOf(newer, 1);
    expect(await reconcileWithMirror(again, shell.bridge())).toEqual({
      action: "none",
      mirrorFound: true,
    });
    expect(again.getItem(KEY_MIRROR_SEQ)).toBe(String(shell.file()?.seq));
    expect(shell.saves).toHaveLength(1);
  });
});

describe("a local write WebKit dropped in silence", () => {
  it("comes back at the next start, and no write of that run puts the old record over the mirror", async () => {
    const shell = new FakeMirrorShell();
    const bridge = shell.bridge();
    const storage = new MemoryStorage();
    const store = createVaultStore({ storage, bridge: () => bridge, lifecycle: {} });
    expect((await store.loadVaultOnStart()).ok).toBe(true);
    await store.commitVault(withSnippet("one"));
    const onDisk = recordsOf(storage);
    await store.commitVault(withSnippet("confirmed"));
    // What WebKit kept on disk: the old vault, the later small writes and the new number.
    const next = storageOf(
      { ...onDisk, [KEY_THEME]: "dark" },
      Number(storage.getItem(KEY_MIRROR_SEQ)),
    );
    shell.bytes = mirrorBytes({ ...recordsOf(storage), [KEY_THEME]: "dark" }, shell.file()!.seq);

    const again = createVaultStore({ storage: next, bridge: () => bridge, lifecycle: {} });
    const loaded = await again.loadVaultOnStart();
    expect(loaded.ok && loaded.recovered?.lost).toBe(false);
    expect(again.currentVault().items.map((item) => item.id)).toEqual(["confirmed", "one"]);
    await again.flushPendingWrites();
    const mirrored = storageOf(shell.file()!.records);
    expect(await openedIds(mirrored, shell)).toEqual(["confirmed", "one"]);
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
    expect(loaded.ok && loaded.recovered).toEqual({ savedAt: shell.file()?.savedAt, lost: true });
  });
});

describe("a key record lost where no mirror holds it", () => {
  it("opens with the newest daily backup's key, else says so and offers nothing it cannot do", async () => {
    const storage = new MemoryStorage();
    const first = createVaultStore({ storage, lifecycle: {} });
    expect((await first.loadVaultOnStart()).ok).toBe(true);
    await first.commitVault(withSnippet("kept"));
    const key = first.deviceKey();
    storage.removeItem(KEY_DEVICE_KEY);

    const without = createVaultStore({ storage, lifecycle: {} });
    expect(await without.loadVaultOnStart()).toEqual({
      ok: false,
      error: saveMessages.startupUnavailable,
    });
    const rescued = createVaultStore({ storage, lifecycle: {}, dailyDeviceKey: async () => key });
    expect((await rescued.loadVaultOnStart()).ok).toBe(true);
    expect(rescued.currentVault().items.map((item) => item.id)).toEqual(["kept"]);
    expect(await createVaultStore({ storage, lifecycle: {} }).loadVaultOnStart()).toMatchObject({
      ok: true,
    });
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
