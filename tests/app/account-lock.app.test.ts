// The encrypting account lock in the real window: a switched-on state made in Node with the
// page's own modules opens through the lock screen in WebKitGTK, and the copy kept from before
// the switch goes once three separate page loads have opened every store with the data key.
// Against the shell's mirror: a mirror from before the password was switched on, a damaged lock
// record in the mirror and a lock record lost from local storage never open the account page
// without its password, never refuse the right one, and lose nothing confirmed.
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";

import { lockPhase } from "../../page/crypto/accountLock";
import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { snapshotAccountKeys } from "../../page/crypto/accountStores";
import { confirmRecoveryCode, writeEncryptedLock } from "../../page/crypto/encryptedLock";
import { newDataKey, newRecoveryCode } from "../../page/crypto/lockWrap";
import { writePremigrationCopy, type PremigrationCopy } from "../../page/crypto/premigration";
import { MemoryStorage } from "../../page/storage/testing/memoryStorage";
import { openTotpStore } from "../../page/crypto/totpStore";
import { newDeviceKey } from "../../page/crypto/deviceKey";
import type { MirrorFile } from "../../page/vault/mirrorFile";
import { KEY_ACCOUNT_LOCK, KEY_ACCOUNT_PREMIGRATION } from "../../page/storage/storageKeys";
import type { VaultItem } from "../../page/vault/types";
import { WAIT_MS, forLaunches } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances } from "./support-app";
import { seedVault, startEngineApp, storedVault, type EngineApp } from "./support-engine";
import { accountArea, lockScreen, switchPasswordOn, unlockAccounts } from "./support-lock";
import {
  MIRROR_FILE,
  addLogin,
  deleteLocalRecord,
  quitApp,
  saveNewPhrase,
} from "./support-records";

// Every record carries its own count, so the page opens these as it would its own.
vi.mock("../../page/crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../page/crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
  LOCK_WRAP_ITERATIONS: 1000,
}));

const PASSWORD = "账号页的密码-2026";

const login = {
  type: "login",
  id: "login-1",
  name: "Seeded shop",
  url: "https://shop.example",
  username: "agent",
  password: "pw",
  note: "",
  createdAt: 1_700_000_000_000,
  updatedAt: 1_700_000_000_000,
};
const totp = { id: "totp-1", secret: "JBSWY3DPEHPK3PXP", issuer: "Acme", name: "alice" };

/** Storage as a finished switch-on leaves it, with the copy taken by another page load. */
async function switchedOnState(): Promise<Record<string, string>> {
  const before = new MemoryStorage();
  await openAccountItemStore(newDeviceKey(), before).replaceAll([login]);

  const storage = new MemoryStorage();
  const dataKey = newDataKey();
  await writeEncryptedLock("ready", dataKey, PASSWORD, newRecoveryCode(), "", storage);
  await confirmRecoveryCode(storage);
  await openAccountItemStore(dataKey, storage).replaceAll([login]);
  await openTotpStore(dataKey, storage).replaceAll([totp]);
  const copy: PremigrationCopy = {
    version: 1,
    at: Date.now(),
    data: snapshotAccountKeys(before),
    session: "the-load-that-switched-on",
    unlocks: [],
  };
  writePremigrationCopy(copy, storage);
  expect(lockPhase(storage)).toBe("ready");
  return Object.fromEntries(
    Array.from({ length: storage.length }, (_, i) => {
      const key = storage.key(i)!;
      return [key, storage.getItem(key)!];
    }),
  );
}

describe("the account lock over restarts", () => {
  let home: AppHome;
  let app: EngineApp | undefined;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  /** Ends the run the way the desktop does, so WebKit commits the page's storage. */
  const quit = async () => {
    process.kill(app!.pid, "SIGTERM");
    expect(await app!.exitCode()).toBe(0);
    await app!.close();
    app = undefined;
  };

  it(
    "unlocks Node-made wraps in three fresh starts and drops the copy after the third",
    { timeout: forLaunches(4) },
    async () => {
      home = await makeHome();
      app = await startEngineApp(home);
      await app.session.execute(
        "for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);" +
          "return true;",
        [await switchedOnState()],
      );
      await quit();

      let counted: string[] = [];
      for (let start = 1; start <= 3; start++) {
        app = await startEngineApp(home);
        await app.session.click(await app.session.button("账号", ".kind-switch"));
        // A click that lands while the window is still settling is clicked again.
        const field = await app.session.elementBy(
          "the lock screen",
          "const field = document.querySelector('.account-lock input[type=password]');" +
            "if (field) return field;" +
            "const kind = [...document.querySelectorAll('.kind-switch button')]" +
            "  .find((b) => b.textContent.trim() === '账号');" +
            "const chosen = kind && (kind.getAttribute('aria-pressed') === 'true'" +
            "  || kind.getAttribute('aria-checked') === 'true');" +
            "if (kind && !chosen) kind.click();" +
            "return null;",
        );
        await app.session.type(field, PASSWORD);
        await app.session.click(await app.session.button("打开", ".account-lock-form"));
        await app.session.waitFor(
          "the lock screen to open",
          "return !document.querySelector('.account-lock');",
        );
        const copy = await app.session.waitFor<string>(
          `the count of start ${start}`,
          "const text = localStorage.getItem(arguments[0]);" +
            "if (text === null) return 'gone';" +
            "return JSON.parse(text).unlocks.length === arguments[1] ? text : null;",
          WAIT_MS,
          [KEY_ACCOUNT_PREMIGRATION, start],
        );
        if (start < 3) {
          const { session, unlocks } = JSON.parse(copy) as PremigrationCopy;
          expect(session).toBe("the-load-that-switched-on");
          // Each load counts once, under an id of its own.
          expect(unlocks.slice(0, -1)).toEqual(counted);
          expect([...counted, session]).not.toContain(unlocks.at(-1));
          counted = unlocks;
        } else {
          expect(copy).toBe("gone");
        }
        await quit();
      }
    },
  );
});

const seeded: VaultItem[] = [
  { id: "seed-1", kind: "snippet", label: "Seed one", secret: "Seeded text", folder: "询盘接待" },
];

const bodyText = (app: EngineApp) => app.session.execute<string>("return document.body.innerText;");

/** Whether the page has the account lock stored as the encrypting lock. */
const lockEncrypts = (app: EngineApp) =>
  app.session.execute<boolean>(
    "const text = localStorage.getItem(arguments[0]);" +
      "try { return !!text && JSON.parse(text).version === 2; } catch { return false; }",
    [KEY_ACCOUNT_LOCK],
  );

/** Waits until the open account page lists a login named `name`. */
const loginListed = (app: EngineApp, name: string) =>
  app.session.waitFor(
    `the login ${name}`,
    "return [...document.querySelectorAll('.account-row')].some((row) => row.textContent.includes(arguments[0]));",
    WAIT_MS,
    [name],
  );

/** The mirror file as the shell keeps it, and a writer of a changed copy of it. */
async function mirrorOf(home: AppHome) {
  const path = join(home.dataDir, MIRROR_FILE);
  const file = JSON.parse(await readFile(path, "utf8")) as MirrorFile;
  return { file, write: (changed: MirrorFile) => writeFile(path, JSON.stringify(changed)) };
}

/** One character of the password wrap's ciphertext changed: the record keeps its shape. */
function oneCharacterChanged(lock: string): string {
  const parsed = JSON.parse(lock) as { wrapPw: { ct: string } };
  const ct = parsed.wrapPw.ct;
  parsed.wrapPw.ct = ct.slice(0, 4) + (ct[4] === "A" ? "B" : "A") + ct.slice(5);
  return JSON.stringify(parsed);
}

describe("the account lock against the shell's mirror", () => {
  it(
    "asks for the password over a mirror from before it was set, keeps what was confirmed since and keeps that file aside",
    { timeout: forLaunches(4) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        expect(await addLogin(app, "Before the password", "")).toBe("");
        await quitApp(app, home);
        const before = await readFile(join(home.dataDir, MIRROR_FILE));

        app = await startEngineApp(home);
        await switchPasswordOn(app.session, PASSWORD);
        expect(await saveNewPhrase(app, "Confirmed since")).toBe("");
        await quitApp(app, home);

        await writeFile(join(home.dataDir, MIRROR_FILE), before);
        for (const start of ["copied back", "next start"]) {
          app = await startEngineApp(home);
          expect(await accountArea(app.session), start).toBe("locked");
          expect(await lockEncrypts(app), start).toBe(true);
          expect(await bodyText(app), start).not.toContain("已从本机保存的副本恢复");
          expect(await unlockAccounts(app.session, PASSWORD), start).toBe("");
          await loginListed(app, "Before the password");
          const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
          expect(labels, start).toEqual(expect.arrayContaining(["Seed one", "Confirmed since"]));
          await quitApp(app, home);
        }
        const asides = (await readdir(home.dataDir)).filter((name) => name.includes(".aside-"));
        expect(asides).toHaveLength(1);
        expect(await readFile(join(home.dataDir, asides[0]))).toEqual(before);
      } finally {
        await endInstances(home);
      }
    },
  );

  // Each damage under a higher number than local storage's, so the mirror is a candidate.
  const damages: Array<{ name: string; password: boolean; damage: (lock?: string) => string }> = [
    { name: "{} where no password was set", password: false, damage: () => "{}" },
    { name: "{} over the password's lock", password: true, damage: () => "{}" },
    {
      name: "one character changed in the password's lock",
      password: true,
      damage: (lock) => oneCharacterChanged(lock!),
    },
  ];

  it(
    "opens with the right password, and without one where none was set, over a damaged lock record in the mirror",
    { timeout: forLaunches(2 + damages.length) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        await seedVault(app.session, seeded);
        expect(await addLogin(app, "Kept login", "")).toBe("");
        let passwordOn = false;
        for (const { name, password, damage } of damages) {
          if (password && !passwordOn) {
            await switchPasswordOn(app.session, PASSWORD);
            passwordOn = true;
          }
          await quitApp(app, home);
          const { file, write } = await mirrorOf(home);
          const lock = file.records[KEY_ACCOUNT_LOCK];
          expect(lock === undefined, name).toBe(!password);
          await write({
            ...file,
            seq: file.seq + 5,
            records: { ...file.records, [KEY_ACCOUNT_LOCK]: damage(lock) },
          });

          app = await startEngineApp(home);
          expect(await bodyText(app), name).not.toContain("保险箱数据无法读取");
          expect(await accountArea(app.session), name).toBe(password ? "locked" : "open");
          if (password) expect(await unlockAccounts(app.session, PASSWORD), name).toBe("");
          await loginListed(app, "Kept login");
        }
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "shows the lock screen at once when the lock record is lost from local storage, and keeps a login added then",
    { timeout: forLaunches(3) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        await seedVault(app.session, seeded);
        expect(await addLogin(app, "Kept login", "")).toBe("");
        await switchPasswordOn(app.session, PASSWORD);
        await quitApp(app, home);

        await deleteLocalRecord(home, KEY_ACCOUNT_LOCK);
        app = await startEngineApp(home);
        // The first look at the account page, with no reload between.
        expect(await accountArea(app.session)).toBe("locked");
        expect(await bodyText(app)).not.toContain("保险箱数据无法读取");
        expect(await unlockAccounts(app.session, PASSWORD)).toBe("");
        await loginListed(app, "Kept login");
        expect(await addLogin(app, "Added after the loss", "")).toBe("");
        await quitApp(app, home);

        app = await startEngineApp(home);
        await lockScreen(app.session);
        expect(await unlockAccounts(app.session, PASSWORD)).toBe("");
        await loginListed(app, "Kept login");
        await loginListed(app, "Added after the loss");
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );
});
