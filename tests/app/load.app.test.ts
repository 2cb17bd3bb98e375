// A loaded vault in the real window: 10,000 snippets, 2,000 pictures, 30 one-time-code accounts
// and 200 logins, stored by the page's own functions, open after a restart; a search finds one
// snippet, its copy reaches the X clipboard, and the pin and the use mark are saved.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeHome, type AppHome } from "./harness";
import { endInstances, until } from "./support-app";
import { pageOpened, startEngineApp, storedVault, type EngineApp } from "./support-engine";
import { FULL_LOAD, accountCounts, loadedSnippets, seedLoaded } from "./support-load";

const run = promisify(execFile);
const clipboardText = async () =>
  (await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5_000 })).stdout;

describe("a loaded vault in the real window", () => {
  let home: AppHome;
  let app: EngineApp;
  let deviceKey: string;
  const wanted = loadedSnippets(FULL_LOAD.snippets)[9876];

  const navCount = (name: string) =>
    app.session.execute<string | null>(
      "const item = [...document.querySelectorAll('.sidebar .nav-item')].find((n) =>" +
        " n.textContent.trim().startsWith(arguments[0]));" +
        "const count = item && item.querySelector('.count');" +
        "return count ? count.textContent.trim() : null;",
      [name],
    );

  const restart = async () => {
    process.kill(app.pid, "SIGTERM");
    expect(await app.exitCode()).toBe(0);
    await app.close();
    const started = Date.now();
    app = await startEngineApp(home);
    console.log(
      `loaded vault: start to the list shown ${Date.now() - started} ms (under the driver)`,
    );
  };

  beforeAll(async () => {
    home = await makeHome();
    app = await startEngineApp(home);
    const started = Date.now();
    deviceKey = await seedLoaded(app.session, FULL_LOAD);
    console.log(`loaded vault: seeded through the page in ${Date.now() - started} ms`);
    await restart();
  }, 600_000);

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("opens every store after a restart", { timeout: 600_000 }, async () => {
    expect(await pageOpened(app.session)).toBe("full");
    await until("the snippet count", async () => (await navCount("全部")) === "10000");
    expect((await storedVault(app.session, deviceKey)).items).toHaveLength(FULL_LOAD.snippets);
    expect(await accountCounts(app.session)).toEqual({
      totp: FULL_LOAD.totp,
      logins: FULL_LOAD.logins,
    });
    await app.session.click(await app.session.button("图片", ".kind-switch"));
    await until("the picture count", async () => (await navCount("全部")) === "2000", 60_000);
    await app.session.click(await app.session.button("话术", ".kind-switch"));
  });

  it(
    "searches, copies the hit and saves the pin and the use mark",
    { timeout: 600_000 },
    async () => {
      const search = await app.session.element(".native-search input");
      await app.session.type(search, wanted.label);
      const title = "Snippet 9876";
      const hit = await app.session.elementBy(
        "the searched row",
        "const rows = [...document.querySelectorAll('.native-row')];" +
          "return rows.length === 1 && rows[0].textContent.includes(arguments[0]) ? rows[0] : null;",
        [title],
      );
      expect(hit).toBeTruthy();
      await app.session.click(await app.session.element(".native-row .native-copy"));
      await until(
        "the copied text",
        async () => (await clipboardText().catch(() => "")) === wanted.secret,
      );

      await app.session.click(await app.session.element(".native-row .native-pin"));
      // The pin and the use mark are deferred writes (the mark follows the clipboard's answer):
      // the stored vault, opened as the page would, comes to hold both.
      const pinned = Date.now();
      const stored = await until(
        "the pin and the use mark stored",
        async () => {
          const vault = await storedVault(app.session, deviceKey);
          const item = vault.items.find((entry) => entry.id === wanted.id);
          return item?.pinned === true && item.useCount === 1 ? vault : null;
        },
        120_000,
      );
      console.log(
        `loaded vault: pin and use mark stored ${Date.now() - pinned} ms after the click`,
      );
      expect(stored.items).toHaveLength(FULL_LOAD.snippets);
    },
  );
});
