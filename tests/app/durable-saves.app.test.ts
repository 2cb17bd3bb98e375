// A save the window confirmed is on disk: on a full disk it is never confirmed and the user is
// told; lost or damaged local-storage files come back from the shell's mirror; with the mirror
// gone too, the start offers the daily backups and writes no new device key.
import { execFileSync } from "node:child_process";
import { mkdir, open, readdir, readFile, rm, stat, truncate } from "node:fs/promises";
import { join, resolve } from "node:path";
import { describe, expect, it, type TestContext } from "vitest";

import type { VaultItem } from "../../page/vault/types";
import { forLaunches, WAIT_MS } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances } from "./support-app";
import {
  pageOpened,
  seedVault,
  startEngineApp,
  storedVault,
  type EngineApp,
} from "./support-engine";
import { processTreeGone } from "./support-hardkill";
import { addPicture, openGallery, tileCount } from "./support-pictures";

const MIRROR_FILE = "storage-mirror.json";
const seeded: VaultItem[] = [
  { id: "seed-1", kind: "snippet", label: "Seed one", secret: "Seeded text", folder: "询盘接待" },
];

/** WebKit's local-storage database of the page's origin, with its journal files. */
async function localStorageFiles(root: string): Promise<string[]> {
  const found: string[] = [];
  const walk = async (dir: string) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) await walk(path);
      else if (/localstorage/i.test(path) && !path.endsWith(MIRROR_FILE)) found.push(path);
    }
  };
  await walk(root);
  return found;
}

async function quit(app: EngineApp, home: AppHome): Promise<void> {
  process.kill(app.pid, "SIGTERM");
  expect(await app.exitCode()).toBe(0);
  await app.close();
  await processTreeGone(home);
}

const bodyText = (app: EngineApp) => app.session.execute<string>("return document.body.innerText;");

/** Opens the editor, saves a new phrase and returns the form's error, or "" once it closed. */
function saveNewPhrase(app: EngineApp, title: string, again = false): Promise<string> {
  return app.session.execute<string>(
    "const [title, again] = arguments;" +
      "return (async () => {" +
      "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
      `  const end = performance.now() + ${WAIT_MS};` +
      "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && b.textContent.trim() === name);" +
      "  const setValue = (el, value) => {" +
      "    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);" +
      "    el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));" +
      "  };" +
      "  if (!again) {" +
      "    button(document.querySelector('.toolbar') || document, '新增').click();" +
      "    let form; while (!(form = document.querySelector('.inline-editor')) && performance.now() < end) await frame();" +
      "    setValue(form.querySelector('input.soft-input'), title);" +
      "    const select = form.querySelector('select.folder-select');" +
      "    if (select && !select.value) setValue(select, [...select.options].find((o) => o.value).value);" +
      "    setValue(form.querySelector('textarea'), 'Text of ' + title);" +
      "    await frame();" +
      "  }" +
      "  const form = document.querySelector('.inline-editor');" +
      "  const old = form.querySelector('.editor-error');" +
      "  if (old) old.remove();" +
      "  button(form, '保存').click();" +
      "  while (performance.now() < end) {" +
      "    if (!document.querySelector('.inline-editor')) return '';" +
      "    const error = document.querySelector('.inline-editor .editor-error');" +
      "    if (error) return error.textContent;" +
      "    await frame();" +
      "  }" +
      "  throw new Error('the save neither closed the editor nor said it failed');" +
      "})();",
    [title, again],
  );
}

/** Fills the file system holding `dir` until it refuses; resolves with the filler's path. */
async function fillDisk(dir: string): Promise<string> {
  const path = join(dir, "filler.bin");
  const file = await open(path, "w");
  const chunk = Buffer.alloc(256 * 1024);
  try {
    for (;;) {
      try {
        await file.write(chunk);
      } catch {
        break;
      }
    }
    // Then what is left, in smaller pieces.
    for (const size of [4096, 1]) {
      for (;;) {
        try {
          const { bytesWritten } = await file.write(Buffer.alloc(size));
          if (bytesWritten === 0) break;
        } catch {
          break;
        }
      }
    }
  } finally {
    await file.close();
  }
  return path;
}

/** The data folder on a small tmpfs of its own; false (the test skipped) where mounting is refused. */
async function mountSmallDataFolder(home: AppHome, context: TestContext): Promise<boolean> {
  await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=24m,mode=0700", "tmpfs", home.dataDir], {
      stdio: "pipe",
    });
    return true;
  } catch (error) {
    console.warn(`skipped: mounting a small tmpfs was refused (${String(error).trim()})`);
    context.skip();
    return false;
  }
}

describe("durable saves", () => {
  it(
    "brings the vault back from the mirror when local storage is truncated or deleted, and then offers the daily backups",
    { timeout: forLaunches(5) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        expect(await saveNewPhrase(app, "Confirmed phrase")).toBe("");
        // The daily backup of the day, which the last step offers.
        await app.session.waitFor(
          "the daily backup",
          "return window.localStorage.getItem('quillet.auto-backup.last-error') === null && " +
            "window.quilletDesktop.backupList().then((list) => list.length > 0 || null);",
        );
        await quit(app, home);
        const files = await localStorageFiles(home.dataDir);
        expect(files.length).toBeGreaterThan(0);

        for (const damage of ["truncated", "deleted"] as const) {
          for (const file of files) {
            if (damage === "truncated") await truncate(file, 0).catch(() => {});
            else await rm(file, { force: true });
          }
          app = await startEngineApp(home);
          expect(await pageOpened(app.session)).toBe("full");
          const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
          expect(labels, damage).toContain("Confirmed phrase");
          expect(await bodyText(app), damage).toContain("已恢复到");
          await quit(app, home);
        }

        for (const file of await localStorageFiles(home.dataDir)) await rm(file, { force: true });
        await rm(join(home.dataDir, MIRROR_FILE));
        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toContain("本地数据不见了");
        expect(
          await app.session.execute("return localStorage.getItem('quillet.device-key.v1');"),
        ).toBeNull();
        // The screen names the backups as every other text does.
        const buttons = () =>
          app.session.execute<string[]>(
            "return [...document.querySelectorAll('.start-error button')].map((b) => b.textContent);",
          );
        await expect.poll(buttons).toContain("从自动备份恢复");
        expect(await bodyText(app)).not.toContain("每日备份");
        await quit(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "never confirms an edit on a full disk, says so, and writes it once there is room",
    { timeout: forLaunches(3) },
    async (context) => {
      const home = await makeHome();
      if (!(await mountSmallDataFolder(home, context))) return;
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        expect(await saveNewPhrase(app, "Before the disk filled")).toBe("");
        const filler = await fillDisk(home.dataDir);
        expect((await stat(filler)).size).toBeGreaterThan(0);

        expect(await saveNewPhrase(app, "On a full disk")).toBe(
          "存储空间满了，请清空回收站或删掉不用的内容",
        );
        await rm(filler);
        expect(await saveNewPhrase(app, "On a full disk", true)).toBe("");
        await quit(app, home);

        app = await startEngineApp(home);
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toContain("Before the disk filled");
        expect(labels).toContain("On a full disk");
        await quit(app, home);
      } finally {
        await endInstances(home);
        execFileSync("umount", ["-l", home.dataDir], { stdio: "pipe" });
      }
    },
  );

  it(
    "says the storage is full when a picture is added on a full disk, and shows nothing as saved",
    { timeout: forLaunches(2) },
    async (context) => {
      const home = await makeHome();
      if (!(await mountSmallDataFolder(home, context))) return;
      try {
        const app = await startEngineApp(home);
        await seedVault(app.session, []);
        await openGallery(app.session);
        const png = await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"));
        const toastText = (tone: "ok" | "error") =>
          app.session.waitFor<string>(
            `a toast of tone ${tone}`,
            "const error = arguments[0] === 'error';" +
              "const toast = [...document.querySelectorAll('.toast')].find((t) => t.classList.contains('error') === error);" +
              // A replaced text fades out beside the new one; the answer is the text left.
              "const texts = toast ? toast.querySelector('.toast-text').children : [];" +
              "return texts.length === 1 ? texts[0].textContent : null;",
            undefined,
            [tone],
          );
        const errorToast = () => toastText("error");
        await addPicture(app.session, "before.png", png);
        expect(await toastText("ok")).toBe("图片已加密保存");
        expect(await tileCount(app.session)).toBe(1);
        await fillDisk(home.dataDir);

        await addPicture(app.session, "on-full-disk.png", png);
        // WebKit's database ends the write with a bare abort; the window names the full disk.
        const shown = await errorToast();
        expect(shown).toBe("存储空间满了，请清空回收站或删掉不用的内容");
        expect(await tileCount(app.session)).toBe(1);
        await app.close();
      } finally {
        await endInstances(home);
        execFileSync("umount", ["-l", home.dataDir], { stdio: "pipe" });
      }
    },
  );
});
