// The encrypting account lock in the real window: a switched-on state made in Node with the
// page's own modules opens through the lock screen in WebKitGTK, and the copy kept from before
// the switch goes once three separate page loads have opened every store with the data key.
import { afterAll, describe, expect, it, vi } from "vitest";

import { lockPhase } from "../../page/crypto/accountLock";
import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { snapshotAccountKeys } from "../../page/crypto/accountStores";
import { confirmRecoveryCode, writeEncryptedLock } from "../../page/crypto/encryptedLock";
import { newDataKey, newRecoveryCode } from "../../page/crypto/lockWrap";
import { writePremigrationCopy, type PremigrationCopy } from "../../page/crypto/premigration";
import { MemoryStorage } from "../../page/crypto/testing/memoryStorage";
import { openTotpStore } from "../../page/crypto/totpStore";
import { newDeviceKey } from "../../page/crypto/deviceKey";
import { KEY_ACCOUNT_PREMIGRATION } from "../../page/vault/storageKeys";
import { WAIT_MS, forLaunches } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances } from "./support-app";
import { startEngineApp, type EngineApp } from "./support-engine";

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
