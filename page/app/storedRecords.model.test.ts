// The fault model of the stored records: random runs of saves, setting picks, logins, the
// switch to the account password and its re-seal, backups, restores and starts over the real
// vault store, account stores, mirror queue, restore and start check, with a fault injected at
// every step, and the invariants checked after every start:
//   1. every change the window confirmed, and no later confirmed change replaced, is there;
//   2. no record that opened before the start is replaced by one that does not;
//   3. no start says the local copy was lost, damaged or restored unless the records say so,
//      and a restore said to have changed nothing changed nothing;
//   4. a change the window said failed (or a restore replaced) is not there;
//   5. from the confirmed switch to the account password on, the account area never opens
//      without it (and the right password always opens it); where no password was set, none is
//      asked; once the switch's re-seal has run, no copy anywhere holds an account record that
//      the device key alone opens.
// QUILLETT_MODEL_RUNS runs it long; a shrunk failure goes into SEEDS.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deviceKeyOf, vaultOpensWith } from "../vault/recordProof";
import { setItemMirrored } from "../storage/mirroredWrite";
import { KEY_DEVICE_KEY, KEY_THEME, KEY_VAULT } from "../storage/storageKeys";
import { standardStages } from "../vault/stages";
import { damageText, FaultWorld, type RunStorage } from "../vault/testing/faultWorld";
import type { VaultData } from "../vault/types";
import { createVaultStore, type VaultStore } from "../vault/vaultStore";
import { isCopiedKey } from "../vault/snapshotKeys";
import { parseMirror } from "../vault/mirrorFile";
import { withRecords } from "../vault/testing/mirrorHead";
import type { QuilletDesktop } from "../bridge/desktop";
import { openAccountItemStore } from "../crypto/accountItemStore";
import { lockPhase, lockStatus } from "../crypto/accountLock";
import { enableAccountEncryption, resumeMigration } from "../crypto/accountMigration";
import { accountStoreFormat, ACCOUNT_STORE_KEYS } from "../crypto/accountStores";
import {
  backupsResealOwed,
  markBackupsResealed,
  unlockWithPassword,
} from "../crypto/encryptedLock";
import { readStoreValue } from "../crypto/storeCodec";
import { forgetUnsealedCopies } from "../vault/storageMirror";
import { readReplacedRecords } from "../vault/replacedRecords";
import { reopenWrites } from "../storage/writeGate";
import {
  judgeLeftoverCopy,
  keepStoredOverLeftoverCopy,
  putBackCutOffRestore,
  restoreSnapshot,
} from "../backup/restore/restore";
import { rolledBackText } from "../backup/restore/restoreWords";
import type { DataSnapshot } from "../backup/snapshot/snapshot";
import { takeSnapshot } from "../backup/snapshot/takeSnapshot";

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

type Step =
  | { kind: "save" }
  | { kind: "pick"; value: "light" | "dark" | "system"; picks: 1 | 2 | 3 }
  | { kind: "start" }
  | { kind: "dropLocal"; limit: number }
  | { kind: "refuseMirror"; count: number }
  | { kind: "kill"; after: number }
  | { kind: "olderMirror"; pick: number }
  | { kind: "damage"; side: "local" | "mirror"; lose: boolean; pick: number }
  | { kind: "idbGone" }
  | { kind: "login" }
  | { kind: "enablePassword" }
  | { kind: "reseal" }
  | { kind: "backup" }
  | { kind: "restore" };

const stepArb: fc.Arbitrary<Step> = fc.oneof(
  { weight: 4, arbitrary: fc.constant({ kind: "save" as const }) },
  {
    weight: 2,
    arbitrary: fc.record({
      kind: fc.constant("pick" as const),
      value: fc.constantFrom("light" as const, "dark" as const, "system" as const),
      picks: fc.constantFrom(1 as const, 2 as const, 3 as const),
    }),
  },
  { weight: 3, arbitrary: fc.constant({ kind: "start" as const }) },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant("dropLocal" as const),
      limit: fc.constantFrom(0, 40),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant("refuseMirror" as const),
      count: fc.integer({ min: 1, max: 3 }),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant("kill" as const),
      after: fc.integer({ min: 0, max: 4 }),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({ kind: fc.constant("olderMirror" as const), pick: fc.nat(20) }),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant("damage" as const),
      side: fc.constantFrom("local" as const, "mirror" as const),
      lose: fc.boolean(),
      pick: fc.nat(20),
    }),
  },
  { weight: 1, arbitrary: fc.constant({ kind: "idbGone" as const }) },
  { weight: 2, arbitrary: fc.constant({ kind: "login" as const }) },
  { weight: 1, arbitrary: fc.constant({ kind: "enablePassword" as const }) },
  { weight: 1, arbitrary: fc.constant({ kind: "reseal" as const }) },
  { weight: 2, arbitrary: fc.constant({ kind: "backup" as const }) },
  { weight: 2, arbitrary: fc.constant({ kind: "restore" as const }) },
);

const PASSWORD = "correct horse";

// How a failed restore that left everything as it was begins its words.
const ROLLED_BACK_OPENING = rolledBackText("").split("。")[0];

const CONTENT_RECORDS = [KEY_VAULT, KEY_DEVICE_KEY, KEY_THEME, ...ACCOUNT_STORE_KEYS];

function recordsOf(storage: Storage): Record<string, string | null> {
  return Object.fromEntries(CONTENT_RECORDS.map((key) => [key, storage.getItem(key)]));
}

/** A backup the model took, with what the window had confirmed of what it holds. */
interface Backup {
  snapshot: DataSnapshot;
  /** The phrases it holds, and those of them whose save was confirmed. */
  held: Set<string>;
  saved: Set<string>;
  theme: string | null;
  logins: Set<string>;
}

/** What the window told the user, per record. */
interface Told {
  /** Snippet ids whose save was confirmed. */
  saved: Set<string>;
  /** Snippet ids whose save was said to have failed. */
  failed: Set<string>;
  /** The theme last confirmed, and picks left unsettled by a kill (either may stand). */
  theme: string | null;
  themeUnsettled: Set<string | null>;
  /** Login ids whose save was confirmed. */
  logins: Set<string>;
  /** The switch to the account password was confirmed. */
  passwordOn: boolean;
  /** A switch the kill cut off: the password may be on or not. */
  passwordUnsettled: boolean;
  /** The re-seal ran after the confirmed switch, when the mirror had held this many files. */
  resealed: boolean;
  sealedAt: number;
}

const withSnippet = (id: string) => (data: VaultData) => ({
  ...data,
  items: [
    { id, kind: "snippet" as const, label: id, secret: "text " + id, folder: standardStages[0] },
    ...data.items,
  ],
});

interface Run {
  storage: RunStorage;
  bridge: QuilletDesktop;
  store: VaultStore;
  opened: boolean;
}

/** Settles the promise, or reports that the run died under it. */
async function unlessKilled<T>(
  world: FaultWorld,
  work: Promise<T>,
): Promise<{ value: T } | { error: unknown } | "killed"> {
  const settled = work.then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  );
  // Crypto runs on Node's worker threads, so the wait is in time, not in turns of the loop.
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    const done = await Promise.race([
      settled,
      new Promise<undefined>((resolve) => setTimeout(resolve, 1)),
    ]);
    if (done !== undefined) return done;
    if (world.isDead()) return "killed";
  }
  throw new Error("a step neither settled nor died in 30 s");
}

/** Whether the vault on disk opens, with the key its record holds or the one the daily file keeps. */
async function diskVaultOpens(world: FaultWorld, dailyKey: string | undefined): Promise<boolean> {
  const vault = world.disk.get(KEY_VAULT);
  const key = (await deviceKeyOf(world.disk.get(KEY_DEVICE_KEY))) ?? dailyKey;
  return vaultOpensWith(vault, key);
}

function mirrorRecords(world: FaultWorld): Record<string, string> | undefined {
  return world.mirror === null ? undefined : parseMirror(world.mirror)?.records;
}

async function checkStart(
  world: FaultWorld,
  told: Told,
  run: Run,
  before: { opened: boolean; disk: Map<string, string> },
) {
  const loaded = await run.store.loadVaultOnStart();
  // 2: what opened still opens.
  if (before.opened)
    expect(loaded.ok, "a vault that opened before the start opens after it").toBe(true);
  if (!loaded.ok) return;
  const ids = new Set(run.store.currentVault().items.map((item) => item.id));
  // 1: every confirmed save is there.
  for (const id of told.saved) expect(ids.has(id), `confirmed phrase ${id}`).toBe(true);
  // 4: a save said to have failed is not.
  for (const id of told.failed) expect(ids.has(id), `failed phrase ${id}`).toBe(false);
  const theme = run.storage.getItem(KEY_THEME);
  const allowed = new Set([told.theme, ...told.themeUnsettled]);
  expect(allowed.has(theme), `theme ${theme} among ${[...allowed].join(",")}`).toBe(true);
  // 3: the words at start match the records.
  if (loaded.recovered) {
    const changed = [
      ...new Set([...before.disk.keys(), ...Object.keys(mirrorRecords(world) ?? {})]),
    ]
      .filter(isCopiedKey)
      .some((key) => before.disk.get(key) !== (run.storage.getItem(key) ?? undefined));
    expect(changed, "a recovery notice with nothing brought back").toBe(true);
    if (loaded.recovered.lost) {
      const localOpened = await vaultOpensWith(
        before.disk.get(KEY_VAULT),
        await deviceKeyOf(before.disk.get(KEY_DEVICE_KEY)),
      );
      expect(localOpened, "said lost while local storage's vault opened").toBe(false);
    }
  }
  await checkAccountArea(world, told, run);
  // A copy an interrupted restore left: the user keeps today's records.
  if ((await judgeLeftoverCopy()) !== null) await keepStoredOverLeftoverCopy();
  run.opened = true;
}

/** Whether the stored text of an account store opens with the key. */
async function storeOpensWith(key: string, text: string, keyText: string): Promise<boolean> {
  const format = accountStoreFormat(key);
  if (!format) return false;
  const only = { getItem: (asked: string) => (asked === key ? text : null) } as Storage;
  return readStoreValue(only, format, keyText).then(
    () => true,
    () => false,
  );
}

/** 5, and 1 for the logins: the account area as the lock screen would open it. */
async function checkAccountArea(world: FaultWorld, told: Told, run: Run): Promise<void> {
  const { storage } = run;
  const deviceKey = run.store.deviceKey();
  let key: string | null = deviceKey;
  const status = lockStatus(storage);
  if (status === "encrypted") {
    expect(told.passwordOn || told.passwordUnsettled, "a password asked where none was set").toBe(
      true,
    );
    key = await unlockWithPassword(PASSWORD, storage);
    expect(key, "the right password opens the account area").not.toBeNull();
    // As the lock screen does after the password: a switch a kill cut off is finished.
    if (lockPhase(storage) === "migrating") {
      const resumed = await unlessKilled(world, resumeMigration(deviceKey, key!, storage));
      if (resumed === "killed" || !("value" in resumed)) return;
    }
    told.passwordOn = true;
  } else {
    expect(told.passwordOn, "the account area opens without its password").toBe(false);
    expect(status, "a password asked where none was set").toBe("none");
  }
  told.passwordUnsettled = false;
  const ids = new Set((await openAccountItemStore(key!, storage).list()).map((item) => item.id));
  for (const id of told.logins) expect(ids.has(id), `confirmed login ${id}`).toBe(true);
  if (!told.resealed) return;
  const replaced = await readReplacedRecords();
  const copies: (readonly [string, Record<string, string | null>])[] = [
    ["local storage", Object.fromEntries(ACCOUNT_STORE_KEYS.map((k) => [k, storage.getItem(k)]))],
    ["the mirror", mirrorRecords(world) ?? {}],
    ["the replaced records", replaced?.records ?? {}],
    // A file from before the seal that was put back in the mirror's place is the user's own
    // copy: the start keeps it aside as it found it.
    ...world.aside
      .filter((bytes) => world.mirrorHistory.indexOf(bytes) >= told.sealedAt)
      .map((bytes) => ["a mirror kept aside", parseMirror(bytes)?.records ?? {}] as const),
  ];
  for (const [where, records] of copies) {
    for (const storeKey of ACCOUNT_STORE_KEYS) {
      const text = records[storeKey];
      if (!text) continue;
      const open = await storeOpensWith(storeKey, text, deviceKey);
      expect(open, `${where} holds ${storeKey} under the device key alone`).toBe(false);
    }
  }
}

async function playOut(steps: Step[]): Promise<void> {
  vi.stubGlobal("indexedDB", new IDBFactory());
  const world = new FaultWorld();
  const told: Told = {
    saved: new Set(),
    failed: new Set(),
    theme: null,
    themeUnsettled: new Set(),
    logins: new Set(),
    passwordOn: false,
    passwordUnsettled: false,
    resealed: false,
    sealedAt: 0,
  };
  let dailyKey: string | undefined;
  let backup: Backup | undefined;
  let counter = 0;
  let run: Run | undefined;
  const begin = async () => {
    const before = { opened: await diskVaultOpens(world, dailyKey), disk: new Map(world.disk) };
    const { storage, bridge } = world.start();
    // The account stores reach the mirror through the bridge the page finds.
    vi.stubGlobal("quilletDesktop", bridge);
    // A restore works on the page's own local storage, and its writes stay closed until a reload.
    vi.stubGlobal("localStorage", storage);
    reopenWrites();
    const store = createVaultStore({
      storage,
      bridge: () => bridge,
      lifecycle: {},
      dailyDeviceKey: async () => dailyKey,
      putBackCutOffRestore,
    });
    run = { storage, bridge, store, opened: false };
    await checkStart(world, told, run, before);
    if (run.opened) dailyKey = store.deviceKey();
  };
  await begin();
  for (const step of steps) {
    if (world.isDead() || !run?.opened) {
      if (step.kind !== "start") continue;
    }
    switch (step.kind) {
      case "start":
        await begin();
        break;
      case "save": {
        if (process.env.QUILLETT_MODEL_TRACE)
          console.log("save", world.faults, [...world.disk.keys()]);
        const id = `p${(counter += 1)}`;
        const result = await unlessKilled(world, run!.store.commitVault(withSnippet(id)));
        if (result === "killed") break;
        if ("value" in result) told.saved.add(id);
        // A failure whose roll-back the kill cut off may stand or not, as any unconfirmed write.
        else if (!world.isDead()) told.failed.add(id);
        break;
      }
      case "pick": {
        // Quick picks, each made while the one before is still on its way to disk; a third
        // goes back to the first's value.
        const other = step.value === "dark" ? "light" : "dark";
        const picks = [step.value, other, step.value].slice(0, step.picks);
        const { storage, bridge } = run!;
        const settling: ReturnType<typeof unlessKilled<void>>[] = [];
        for (const value of picks) {
          // Made a moment after the one before, once its write to the mirror has begun.
          if (settling.length > 0) await new Promise((resolve) => setTimeout(resolve, 0));
          settling.push(unlessKilled(world, setItemMirrored(storage, KEY_THEME, value, bridge)));
        }
        const results = await Promise.all(settling);
        if (results.includes("killed") || world.isDead()) {
          for (const value of picks) told.themeUnsettled.add(value);
          break;
        }
        const confirmed = picks.filter((_value, index) => {
          const result = results[index];
          return result !== "killed" && "value" in result;
        });
        if (confirmed.length > 0) {
          told.theme = confirmed[confirmed.length - 1];
          told.themeUnsettled.clear();
        }
        // The last pick's answer is what the setting now holds, in this run as after it.
        const last = results[results.length - 1];
        if (last !== "killed" && "value" in last) {
          expect(storage.getItem(KEY_THEME), "the last pick, confirmed").toBe(picks.at(-1));
        }
        break;
      }
      case "dropLocal":
        world.faults.dropLongerThan = step.limit;
        break;
      case "refuseMirror":
        world.faults.refuseMirrorWrites = step.count;
        break;
      case "kill":
        world.faults.killAfter = step.after;
        break;
      case "olderMirror":
        world.putBackOlderMirror(step.pick, (records) =>
          Object.entries(records).every(
            ([key, value]) => !isCopiedKey(key) || world.disk.get(key) === value,
          ),
        );
        break;
      case "damage":
        damage(world, step);
        break;
      case "idbGone":
        vi.stubGlobal("indexedDB", new IDBFactory());
        break;
      case "login": {
        const { storage } = run!;
        const key =
          lockStatus(storage) === "encrypted"
            ? await unlockWithPassword(PASSWORD, storage)
            : run!.store.deviceKey();
        if (!key) break;
        const id = `l${(counter += 1)}`;
        const result = await unlessKilled(world, openAccountItemStore(key, storage).put({ id }));
        if (result !== "killed" && "value" in result) told.logins.add(id);
        break;
      }
      case "enablePassword": {
        const { storage, store } = run!;
        if (lockStatus(storage) !== "none") break;
        const request = { deviceKey: store.deviceKey(), password: PASSWORD, email: "" };
        const result = await unlessKilled(world, enableAccountEncryption(request, storage));
        if (result === "killed" || world.isDead()) told.passwordUnsettled = true;
        else if ("value" in result) told.passwordOn = true;
        break;
      }
      case "backup": {
        const { storage, store } = run!;
        if (lockStatus(storage) !== "none") break;
        const held = new Set(store.currentVault().items.map((item) => item.id));
        const logins = await openAccountItemStore(store.deviceKey(), storage).list();
        const loginIds = new Set(logins.map((item) => item.id));
        backup = {
          snapshot: await takeSnapshot("page-storage", storage),
          held,
          saved: new Set([...told.saved].filter((id) => held.has(id))),
          theme: storage.getItem(KEY_THEME),
          logins: new Set([...told.logins].filter((id) => loginIds.has(id))),
        };
        break;
      }
      case "restore": {
        if (!backup || lockStatus(run!.storage) !== "none" || told.passwordUnsettled) break;
        const before = recordsOf(run!.storage);
        const result = await unlessKilled(world, restoreSnapshot(backup.snapshot));
        const failure = result !== "killed" && "error" in result ? result.error : undefined;
        if (result !== "killed" && "value" in result) {
          // The window reloads on what it restored: a phrase the backup lacks was replaced, as
          // surely gone as one whose save failed.
          const replaced = run!.store.currentVault().items.map((item) => item.id);
          for (const id of [...told.saved, ...replaced]) {
            if (!backup.held.has(id)) told.failed.add(id);
          }
          told.saved = new Set(backup.saved);
          told.theme = backup.theme;
          told.themeUnsettled.clear();
          told.logins = new Set(backup.logins);
          await begin();
          break;
        }
        // Said to have changed nothing: what was confirmed stands as it was. Otherwise either
        // side may stand, so only what both hold is owed.
        const unchanged =
          failure instanceof Error && failure.message.startsWith(ROLLED_BACK_OPENING);
        if (unchanged && !world.isDead()) {
          const after = recordsOf(run!.storage);
          expect(after, "a restore said to change nothing changed the records").toEqual(before);
          break;
        }
        told.saved = new Set([...told.saved].filter((id) => backup!.saved.has(id)));
        told.logins = new Set([...told.logins].filter((id) => backup!.logins.has(id)));
        told.failed = new Set([...told.failed].filter((id) => !backup!.held.has(id)));
        // Either theme may stand, no theme at all included.
        for (const theme of [told.theme, backup.theme]) told.themeUnsettled.add(theme);
        break;
      }
      case "reseal": {
        const { storage, bridge } = run!;
        if (!backupsResealOwed(storage) || lockPhase(storage) !== "ready") break;
        const reseal = async () => {
          await forgetUnsealedCopies(bridge);
          await markBackupsResealed(storage);
        };
        const result = await unlessKilled(world, reseal());
        if (result !== "killed" && "value" in result && told.passwordOn) {
          told.resealed = true;
          told.sealedAt = world.mirrorHistory.length;
        }
        break;
      }
    }
  }
  await begin();
}

/**
 * Damages or loses one record on one side, and only where the other side holds the same text:
 * a record damaged on both sides, or damaged where the other side was behind, is gone, and no
 * start can bring it back.
 */
function damage(world: FaultWorld, step: Extract<Step, { kind: "damage" }>): void {
  const bytes = world.mirror;
  const file = bytes === null ? undefined : parseMirror(bytes);
  // Beside an older copy put back, local storage is the one copy of what was confirmed.
  if (bytes === null || !file || file.seq < world.diskSeq()) return;
  const both = Object.keys(file.records).filter(
    (key) => isCopiedKey(key) && world.disk.get(key) === file.records[key],
  );
  if (both.length === 0) return;
  const key = both[step.pick % both.length];
  if (step.side === "local") {
    if (step.lose) world.disk.delete(key);
    else world.disk.set(key, damageText(world.disk.get(key)!));
    return;
  }
  const records = { ...file.records };
  if (step.lose) delete records[key];
  else records[key] = damageText(records[key]);
  world.mirror = withRecords(bytes, records);
}

// Failures the model found, shrunk; each stays as a case.
const SEEDS: Step[][] = [
  // A mirror file from before the last confirmed save put back.
  [{ kind: "save" }, { kind: "olderMirror", pick: 0 }],
  // WebKit dropped the vault's write, then the wrapping key was lost with IndexedDB.
  [{ kind: "dropLocal", limit: 0 }, { kind: "save" }, { kind: "idbGone" }, { kind: "start" }],
  // An older mirror put back, then the key record damaged on disk: the daily file's key opens.
  [
    { kind: "pick", value: "light", picks: 1 },
    { kind: "olderMirror", pick: 0 },
    { kind: "damage", side: "local", lose: false, pick: 0 },
    { kind: "kill", after: 0 },
  ],
  // A refused pick whose roll-back a kill cut off, under a mirror put back from before.
  [
    { kind: "save" },
    { kind: "refuseMirror", count: 1 },
    { kind: "kill", after: 3 },
    { kind: "olderMirror", pick: 0 },
    { kind: "pick", value: "light", picks: 2 },
    { kind: "dropLocal", limit: 0 },
  ],
  // Two quick picks refused in a run whose start could not write the mirror: the roll-back goes
  // to what the run began with, not to the first refused pick.
  [
    { kind: "save" },
    { kind: "olderMirror", pick: 0 },
    { kind: "refuseMirror", count: 2 },
    { kind: "start" },
    { kind: "pick", value: "light", picks: 2 },
    { kind: "idbGone" },
  ],
  // Two quick picks of one setting while the disk refuses the first write.
  [
    { kind: "refuseMirror", count: 1 },
    { kind: "pick", value: "dark", picks: 2 },
    { kind: "start" },
  ],
  // The switch to the password reached only the mirror: its lock must come with the stores it
  // seals, or the right password opens stores it cannot read.
  [
    { kind: "login" },
    { kind: "dropLocal", limit: 0 },
    { kind: "enablePassword" },
    { kind: "start" },
  ],
  // A mirror from before the password put back after the re-seal: the password still guards
  // the account area, and the file is kept aside as the user left it.
  [
    { kind: "login" },
    { kind: "enablePassword" },
    { kind: "reseal" },
    { kind: "olderMirror", pick: 6 },
    { kind: "kill", after: 0 },
  ],
  // The switch and its re-seal reached only the mirror: the start takes them, and the copy it
  // keeps of what they replaced leaves out the logins the device key alone opens.
  [
    { kind: "login" },
    { kind: "dropLocal", limit: 0 },
    { kind: "enablePassword" },
    { kind: "reseal" },
  ],
  // A restore killed part-way, beside a mirror from before the confirmed save put back.
  [
    { kind: "save" },
    { kind: "backup" },
    { kind: "kill", after: 2 },
    { kind: "olderMirror", pick: 0 },
    { kind: "restore" },
    { kind: "backup" },
  ],
  // A restore of what is stored, refused by the mirror while the disk drops local writes in
  // silence and an older mirror stands: writing a record again with its own text loses it.
  [
    { kind: "login" },
    { kind: "dropLocal", limit: 0 },
    { kind: "refuseMirror", count: 1 },
    { kind: "olderMirror", pick: 0 },
    { kind: "backup" },
    { kind: "restore" },
  ],
  // A login that reached only the mirror, whose copy of the encrypting lock is damaged: the
  // login is sealed under local storage's lock, which is whole.
  [
    { kind: "enablePassword" },
    { kind: "dropLocal", limit: 0 },
    { kind: "login" },
    { kind: "damage", side: "mirror", lose: false, pick: 5 },
    { kind: "start" },
    { kind: "pick", value: "light", picks: 1 },
  ],
  // The same with the mirror's copy of the lock lost.
  [
    { kind: "enablePassword" },
    { kind: "dropLocal", limit: 0 },
    { kind: "login" },
    { kind: "damage", side: "mirror", lose: true, pick: 17 },
  ],
];

describe("the stored records under every fault", () => {
  it.each(SEEDS.map((steps, index) => [index, steps] as const))(
    "seed %i",
    async (_index, steps) => {
      await playOut([...steps]);
    },
  );

  it("keeps every invariant over random runs", async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(stepArb, { minLength: 1, maxLength: 14 }), (steps) =>
        playOut(steps),
      ),
      {
        numRuns: Number(process.env.QUILLETT_MODEL_RUNS ?? 40),
        seed: Number(process.env.QUILLETT_MODEL_SEED ?? 20261217),
      },
    );
  }, 240_000);
});
