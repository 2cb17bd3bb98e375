// SIGKILL in the middle of a burst of edits, 0-200 ms after a save the window confirmed: every
// restart opens the vault, the stored vault is one the page wrote (never torn, nothing from
// before the burst lost), the confirmed save is in it, and the gallery reads.
import { readFile } from "node:fs/promises";
import { resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { parseEnvelope } from "../../page/crypto/envelope";
import { decryptVault } from "../../page/vault/vaultEnvelope";
import type { VaultItem } from "../../page/vault/types";
import { forLaunches } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances, sleep } from "./support-app";
import { seedVault, startEngineApp, type EngineApp } from "./support-engine";
import {
  logWrites,
  perform,
  processTreeGone,
  processTreeOf,
  seededRandom,
  shuffled,
  confirmThenTakeWrites,
  type BurstAction,
} from "./support-hardkill";

// Eight runs in nine end the whole session: 40 of the 45.
const RUNS = Number(process.env.QUILLETT_HARDKILL_RUNS ?? 45);
const CONFIRM_TO_KILL_MS = 200;
const VAULT_KEY = "quillet.vault.v1";
const SEED = Number(process.env.QUILLETT_HARDKILL_SEED ?? Date.now() % 1_000_000);

const FOLDER = "询盘接待";
const seeded: VaultItem[] = Array.from({ length: 8 }, (_, i) => ({
  id: `seed-${i}`,
  kind: "snippet",
  label: `Seed ${i}`,
  secret: `Seeded text ${i}`,
  folder: FOLDER,
}));

interface RunRecord {
  run: number;
  killed: "app" | "tree";
  actions: string;
  killAfterMs: number;
  /** From the confirmation of the run's last save to the kill. */
  afterConfirmMs: number;
  confirmed: string;
  writes: number;
  /** Which write the restart found: 0 = the state before the burst, n = the last. */
  kept: number;
  /** For a kept write older than the last: how long before the kill the newest was made. */
  lostMs?: number;
}

describe("a hard kill during a burst of edits", () => {
  let home: AppHome;
  let deviceKey: string;
  let picture: string;
  const random = seededRandom(SEED);
  const records: RunRecord[] = [];

  beforeAll(async () => {
    console.log(`hard-kill seed ${SEED} (QUILLETT_HARDKILL_SEED=${SEED} repeats these runs)`);
    picture = (await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"))).toString(
      "base64",
    );
    home = await makeHome();
    const setup = await startEngineApp(home);
    deviceKey = await seedVault(setup.session, seeded);
    // The seeded vault is saved before any burst: a normal quit commits it.
    process.kill(setup.pid, "SIGTERM");
    expect(await setup.exitCode()).toBe(0);
    await setup.close();
    await processTreeGone(home);
  });

  afterAll(async () => {
    if (home) await endInstances(home);
    console.table(records);
  });

  const storedVault = (app: EngineApp) =>
    app.session.execute<string | null>("return localStorage.getItem(arguments[0]);", [VAULT_KEY]);

  const galleryCount = async (app: EngineApp): Promise<number> => {
    const count = await app.session.execute<number>(
      "return (async () => {" +
        "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
        "  const kinds = document.querySelector('.kind-switch');" +
        "  [...kinds.querySelectorAll('button')].find((b) => b.textContent.trim() === '图片').click();" +
        "  for (let i = 0; i < 300; i++) {" +
        "    const g = document.querySelector('.image-gallery');" +
        "    if (g && !g.textContent.includes('正在读取图片')) break;" +
        "    await frame();" +
        "  }" +
        "  const n = document.querySelectorAll('.image-gallery .image-tile').length;" +
        "  [...kinds.querySelectorAll('button')].find((b) => b.textContent.trim() === '话术').click();" +
        "  return n;" +
        "})();",
    );
    return count;
  };

  /** The actions of one burst: each kind once, on titles the vault holds, in a seeded order. */
  const burstFor = (run: number, titles: string[]): BurstAction[] => {
    const pick = () => titles[Math.floor(random() * titles.length)];
    const trashed = pick();
    const others = titles.filter((t) => t !== trashed);
    const other = () => others[Math.floor(random() * others.length)];
    const actions: BurstAction[] = [
      { kind: "add", title: `Added ${run}`, text: `Added in run ${run}` },
      { kind: "edit", title: other(), text: `Edited in run ${run}` },
      { kind: "pin", title: other() },
      { kind: "reorder", title: other() },
      { kind: "picture", name: `run-${run}` },
    ];
    // The trash comes last among the row actions so none of them looks for a row it removed.
    return [...shuffled(actions, random), { kind: "trash", title: trashed }];
  };

  it(
    `keeps a state the page wrote over ${RUNS} kills at random moments`,
    { timeout: forLaunches(RUNS + 1) },
    async () => {
      // What the page has written, oldest first; the restart must find one of these.
      let accepted: string[] = [];
      let pictures = 0;
      let picturesAdded = 0;
      for (let run = 0; run <= RUNS; run++) {
        const app = await startEngineApp(home);
        try {
          // The start-up opened the vault (no start-up error) ...
          expect(await app.session.execute("return !!document.querySelector('.app-shell');")).toBe(
            true,
          );
          const before = await storedVault(app);
          expect(before).not.toBeNull();
          // ... and what it found decrypts: a torn record would not.
          const data = await decryptVault(parseEnvelope(before!), deviceKey);
          if (run > 0) {
            const last = records[records.length - 1];
            last.kept = accepted.indexOf(before!);
            expect(
              last.kept,
              `run ${last.run}: the stored vault is not one the page wrote`,
            ).toBeGreaterThanOrEqual(0);
            // A write the mirror never confirmed may go either way: the start holds local storage
            // to the mirror, whichever process the kill took.
            // A save the window confirmed is on disk, whatever the kill took with it.
            expect(
              data.items.some((item) => item.label === last.confirmed),
              `run ${last.run}: "${last.confirmed}", confirmed ${last.afterConfirmMs} ms before the kill, is lost`,
            ).toBe(true);
          }
          const count = await galleryCount(app);
          expect(count).toBeGreaterThanOrEqual(pictures);
          expect(count).toBeLessThanOrEqual(pictures + picturesAdded);
          pictures = count;
          if (run === RUNS) {
            process.kill(app.pid, "SIGTERM");
            expect(await app.exitCode()).toBe(0);
            break;
          }

          await logWrites(app.session, VAULT_KEY);
          // Nothing may have been written between the read and the log.
          expect(await storedVault(app)).toBe(before);
          const titles = data.items
            .filter((item) => item.deletedAt === undefined && item.kind === "snippet")
            .map((item) => item.label);
          const actions = burstFor(run, titles);
          const killAfterMs = Math.round(150 + random() * 2_600);
          const started = Date.now();
          const done: string[] = [];
          picturesAdded = 0;
          for (const action of actions) {
            if (Date.now() - started >= killAfterMs) break;
            await perform(app.session, action, picture);
            if (action.kind === "picture") picturesAdded = 1;
            done.push(action.kind);
          }
          const left = killAfterMs - (Date.now() - started);
          if (left > 0) await sleep(left);
          // Every ninth run ends the application's process alone (its web engine helpers see it
          // go and end on their own); the others end the helpers in the same instant, as a
          // logout would.
          const wholeTree = run % 9 !== 0;
          const victims = wholeTree ? await processTreeOf(home) : [app.pid];
          // The editor closes once the save is confirmed; the kill follows within 200 ms.
          const confirmed = `Confirmed ${run}`;
          const { confirmedAt, writes } = await confirmThenTakeWrites(app.session, {
            kind: "add",
            title: confirmed,
            text: `Kept ${run}`,
          });
          const wait = Math.round(random() * CONFIRM_TO_KILL_MS) - (Date.now() - confirmedAt);
          if (wait > 0) await sleep(wait);
          for (const pid of victims) process.kill(pid, "SIGKILL");
          const killedAt = Date.now();
          accepted = [before!, ...writes.map((w) => w.value)];
          records.push({
            run,
            killed: wholeTree ? "tree" : "app",
            actions: done.join(" "),
            killAfterMs,
            afterConfirmMs: killedAt - confirmedAt,
            confirmed,
            writes: writes.length,
            kept: -1,
            lostMs: writes.length > 0 ? killedAt - writes[writes.length - 1].at : undefined,
          });
        } finally {
          await app.close();
          await processTreeGone(home);
        }
      }
      for (const killed of ["app", "tree"] as const) {
        const runs = records.filter((r) => r.killed === killed);
        const lost = runs.filter((r) => r.kept < r.writes);
        console.log(
          `hard-kill seed ${SEED}, ${killed === "app" ? "the process alone" : "the process and its helpers"}: ` +
            `${runs.length} runs, the newest write kept in ${runs.length - lost.length}` +
            (lost.length
              ? `, lost in ${lost.length} (made ${lost.map((r) => r.lostMs).join(", ")} ms before the kill)`
              : ""),
        );
      }
    },
  );
});
