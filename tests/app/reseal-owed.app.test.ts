// A whole-session kill while the account password is being switched on, after the switch but
// before the older daily backups were re-sealed: the next start re-seals them, so no file under
// backups/ opens the account stores with the device key every daily file carries.
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";

import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { MemoryStorage } from "../../page/storage/testing/memoryStorage";
import { KEY_ACCOUNT_ITEMS, KEY_ACCOUNT_LOCK } from "../../page/storage/storageKeys";
import { WAIT_MS, forLaunches } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances, until } from "./support-app";
import { seedVault, startEngineApp, type EngineApp } from "./support-engine";
import { processTreeGone, processTreeOf } from "./support-hardkill";
import { PAGE_SET_VALUE, PAGE_WAITS } from "./pageScript";

vi.mock("../../page/crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../page/crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const PASSWORD = "账号页的密码-2026";
const DAILY = /^quillet-auto-\d{4}-\d{2}-\d{2}\.json$/;
const login = { id: "login-1", type: "login", name: "Seeded shop", password: "pw" };

interface DailyFile {
  payload: { localStorage: Record<string, string> };
}

/** Whether the file's account items open with the key text. */
async function opensWith(text: string, keyText: string): Promise<boolean> {
  const file = JSON.parse(text) as DailyFile;
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(file.payload.localStorage)) {
    storage.setItem(key, value);
  }
  if (storage.getItem(KEY_ACCOUNT_ITEMS) === null) return false;
  return openAccountItemStore(keyText, storage)
    .list()
    .then(
      () => true,
      () => false,
    );
}

/** Every file of the folder (recursively) whose bytes hold `text` in UTF-8 or UTF-16. */
async function filesHolding(folder: string, text: string): Promise<boolean> {
  const needles = [Buffer.from(text, "utf8"), Buffer.from(text, "utf16le")];
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const bytes = await readFile(join(entry.parentPath, entry.name)).catch(() => Buffer.alloc(0));
    if (needles.some((needle) => bytes.includes(needle))) return true;
  }
  return false;
}

const SWITCH_ON =
  "return (async () => {" +
  PAGE_WAITS +
  "  const button = (root, test) => [...root.querySelectorAll('button')].find((b) => !b.disabled && test(b));" +
  "  const named = (name) => (b) => b.textContent.trim() === name || b.getAttribute('aria-label') === name;" +
  PAGE_SET_VALUE +
  // The seal after the switch never gets its files written: the run is as good as killed there.
  "  window.quilletDesktop.backupSave = () => new Promise(() => {});" +
  "  (await waitFor(() => button(document, (b) => (b.getAttribute('aria-label') || b.textContent).trim().startsWith('设置')), 'settings')).click();" +
  "  (await waitFor(() => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.trim() === '数据'), 'the data tab')).click();" +
  "  (await waitFor(() => button(document, named('设置…')), 'the password row')).click();" +
  "  const form = await waitFor(() => document.querySelector('form[aria-label=\"设置账号页密码\"]'), 'the form');" +
  "  for (const input of form.querySelectorAll('input[type=password]')) setValue(input, arguments[0]);" +
  "  await frame();" +
  "  (await waitFor(() => button(form, named('保存')), 'save')).click();" +
  "  return true;" +
  "})();";

describe("a kill during the account password's switch-on", () => {
  let home: AppHome;
  let app: EngineApp | undefined;

  afterAll(async () => {
    await app?.close().catch(() => {});
    if (home) await endInstances(home);
  });

  it(
    "leaves the re-seal owed, and the next start does it",
    { timeout: forLaunches(3) },
    async () => {
      home = await makeHome();
      const backups = join(home.dataDir, "backups");
      app = await startEngineApp(home);
      const deviceKey = await seedVault(app.session, []);
      const accounts = new MemoryStorage();
      await openAccountItemStore(deviceKey, accounts).replaceAll([login]);
      await app.session.execute("localStorage.setItem(arguments[0], arguments[1]); return true;", [
        KEY_ACCOUNT_ITEMS,
        accounts.getItem(KEY_ACCOUNT_ITEMS),
      ]);

      // Today's daily file, taken by the page itself, copied to an older day.
      const today = await until(
        "today's daily backup with the account items",
        async () => {
          for (const name of (await readdir(backups).catch(() => [] as string[])).filter((n) =>
            DAILY.test(n),
          )) {
            const text = await readFile(join(backups, name), "utf8");
            if (await opensWith(text, deviceKey)) return { name, text };
          }
          return null;
        },
        60_000,
      );
      await writeFile(join(backups, "quillet-auto-2020-01-01.json"), today.text, { mode: 0o600 });

      await app.session.execute(SWITCH_ON, [PASSWORD]);
      // The switch is done and on disk, owing the re-seal; the files are not sealed.
      await app.session.waitFor(
        "the switched-on lock record",
        "const text = localStorage.getItem(arguments[0]);" +
          "const lock = text && JSON.parse(text);" +
          "return lock && lock.phase === 'ready' && lock.resealOwed === true;",
        WAIT_MS,
        [KEY_ACCOUNT_LOCK],
      );
      await until("the switched-on lock record on disk", () =>
        filesHolding(home.dataDir, '"phase":"ready"'),
      );
      for (const pid of await processTreeOf(home)) process.kill(pid, "SIGKILL");
      await app.close().catch(() => {});
      app = undefined;
      await processTreeGone(home);
      expect(await opensWith(today.text, deviceKey)).toBe(true);
      expect(
        await opensWith(
          await readFile(join(backups, "quillet-auto-2020-01-01.json"), "utf8"),
          deviceKey,
        ),
      ).toBe(true);

      app = await startEngineApp(home);
      await until("every daily file sealed", async () => {
        const names = (await readdir(backups)).filter((n) => DAILY.test(n));
        for (const name of names) {
          if (await opensWith(await readFile(join(backups, name), "utf8"), deviceKey)) return false;
        }
        return names.length >= 2;
      });
      const after = await app.session.waitFor<string>(
        "the re-seal cleared from the lock record",
        "const text = localStorage.getItem(arguments[0]);" +
          "return text && !JSON.parse(text).resealOwed ? text : null;",
        WAIT_MS,
        [KEY_ACCOUNT_LOCK],
      );
      expect(JSON.parse(after)).toMatchObject({ phase: "ready" });
    },
  );
});
