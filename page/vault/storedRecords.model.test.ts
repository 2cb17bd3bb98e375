// The fault model of the stored records: random runs of saves, setting picks and
// starts over the real vault store, mirror queue and start check, with a fault
// injected at every step, and the invariants checked after every start:
//   1. every change the window confirmed, and no later confirmed change replaced, is there;
//   2. no record that opened before the start is replaced by one that does not;
//   3. no start says the local copy was lost, damaged or restored unless the records say so;
//   4. a change the window said failed is not there.
// QUILLETT_MODEL_RUNS runs it long; a shrunk failure goes into SEEDS.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deviceKeyOf, vaultOpensWith } from "./recordProof";
import { setItemMirrored } from "./storageMirror";
import { KEY_DEVICE_KEY, KEY_THEME, KEY_VAULT } from "./storageKeys";
import { standardStages } from "./stages";
import { damageText, FaultWorld, type RunStorage } from "./testing/faultWorld";
import type { VaultData } from "./types";
import { createVaultStore, type VaultStore } from "./vaultStore";
import { isCopiedKey } from "./snapshotKeys";
import { parseMirror } from "./mirrorFile";
import { withRecords } from "./testing/mirrorHead";
import type { QuilletDesktop } from "../bridge/desktop";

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
  | { kind: "pick"; value: "light" | "dark" | "system"; twice: boolean }
  | { kind: "start" }
  | { kind: "dropLocal"; limit: number }
  | { kind: "refuseMirror"; count: number }
  | { kind: "kill"; after: number }
  | { kind: "olderMirror"; pick: number }
  | { kind: "damage"; side: "local" | "mirror"; lose: boolean; pick: number }
  | { kind: "idbGone" };

const stepArb: fc.Arbitrary<Step> = fc.oneof(
  { weight: 4, arbitrary: fc.constant({ kind: "save" as const }) },
  {
    weight: 2,
    arbitrary: fc.record({
      kind: fc.constant("pick" as const),
      value: fc.constantFrom("light" as const, "dark" as const, "system" as const),
      twice: fc.boolean(),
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
);

/** What the window told the user, per record. */
interface Told {
  /** Snippet ids whose save was confirmed. */
  saved: Set<string>;
  /** Snippet ids whose save was said to have failed. */
  failed: Set<string>;
  /** The theme last confirmed, and picks left unsettled by a kill (either may stand). */
  theme: string | null;
  themeUnsettled: Set<string>;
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
  run.opened = true;
}

async function playOut(steps: Step[]): Promise<void> {
  vi.stubGlobal("indexedDB", new IDBFactory());
  const world = new FaultWorld();
  const told: Told = {
    saved: new Set(),
    failed: new Set(),
    theme: null,
    themeUnsettled: new Set(),
  };
  let dailyKey: string | undefined;
  let counter = 0;
  let run: Run | undefined;
  const begin = async () => {
    const before = { opened: await diskVaultOpens(world, dailyKey), disk: new Map(world.disk) };
    const { storage, bridge } = world.start();
    const store = createVaultStore({
      storage,
      bridge: () => bridge,
      lifecycle: {},
      dailyDeviceKey: async () => dailyKey,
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
        // Two quick picks: the second is made while the first is still on its way to disk.
        const picks = step.twice
          ? [step.value, step.value === "dark" ? "light" : "dark"]
          : [step.value];
        const { storage, bridge } = run!;
        const writes = picks.map((value) => setItemMirrored(storage, KEY_THEME, value, bridge));
        const results = await Promise.all(writes.map((write) => unlessKilled(world, write)));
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
    { kind: "pick", value: "light", twice: false },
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
    { kind: "pick", value: "light", twice: true },
    { kind: "dropLocal", limit: 0 },
  ],
  // Two quick picks refused in a run whose start could not write the mirror: the roll-back goes
  // to what the run began with, not to the first refused pick.
  [
    { kind: "save" },
    { kind: "olderMirror", pick: 0 },
    { kind: "refuseMirror", count: 2 },
    { kind: "start" },
    { kind: "pick", value: "light", twice: true },
    { kind: "idbGone" },
  ],
  // Two quick picks of one setting while the disk refuses the first write.
  [
    { kind: "refuseMirror", count: 1 },
    { kind: "pick", value: "dark", twice: true },
    { kind: "start" },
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
