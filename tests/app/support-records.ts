// What the whole-application tests read and change of a run's stored records: WebKit's
// local-storage database and the shell's mirror file in the data folder, a record lost from the
// one, the run ended as the desktop ends it, and a login added through the account page.
import { execFileSync } from "node:child_process";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { expect } from "vitest";

import type { AppHome } from "./harness";
import { PAGE_SET_VALUE, PAGE_WAITS } from "./pageScript";
import type { EngineApp } from "./support-engine";
import { processTreeGone } from "./support-hardkill";

/** The shell's mirror of the page's records, in the data folder. */
export const MIRROR_FILE = "storage-mirror.json";

/** WebKit's local-storage database of the page's origin, with its journal files. */
export async function localStorageFiles(root: string): Promise<string[]> {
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

/** Ends the run the way the desktop does, so WebKit commits the page's storage. */
export async function quitApp(app: EngineApp, home: AppHome): Promise<void> {
  process.kill(app.pid, "SIGTERM");
  expect(await app.exitCode()).toBe(0);
  await app.close();
  await processTreeGone(home);
}

/** WebKit's local-storage databases themselves, without their journal files. */
export async function localStorageDatabases(home: AppHome): Promise<string[]> {
  return (await localStorageFiles(home.dataDir)).filter(
    (path) => !/-(wal|shm|journal)$/.test(path),
  );
}

/** Takes one record out of WebKit's local-storage database, as a lost write leaves it. */
export async function deleteLocalRecord(home: AppHome, key: string): Promise<void> {
  const databases = await localStorageDatabases(home);
  let removed = 0;
  for (const database of databases) {
    const changes = execFileSync(
      "sqlite3",
      [database, `DELETE FROM ItemTable WHERE key = '${key}'; SELECT changes();`],
      { encoding: "utf8" },
    );
    removed += Number(changes.trim().split("\n").pop());
  }
  expect(removed, `${key} in ${databases.join(", ")}`).toBe(1);
}

/**
 * Adds a login with `note` through the account page and comes back to the phrases; returns the
 * form's error, or "" once the login was shown saved.
 */
export function addLogin(app: EngineApp, name: string, note: string): Promise<string> {
  return app.session.execute<string>(
    "const [name, note] = arguments;" +
      "return (async () => {" +
      PAGE_WAITS +
      "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && (b.textContent.trim() === name || b.getAttribute('aria-label') === name));" +
      "  const field = (label) => { const l = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === label); return l && document.getElementById(l.htmlFor); };" +
      PAGE_SET_VALUE +
      "  (await waitFor(() => button(document.querySelector('.kind-switch'), '账号'), '账号')).click();" +
      // A press while the page still swaps its views can land on a menu that is then replaced,
      // so the menu is opened and its item pressed again, a few frames apart, until the form shows.
      "  let tries = 0;" +
      "  const nameField = await waitFor(() => {" +
      "    if (field('名称')) return field('名称');" +
      "    if (tries++ % 20 !== 0) return null;" +
      "    const menu = document.querySelector('[role=menu][aria-label=\"新增什么\"]');" +
      "    const item = menu && [...menu.querySelectorAll('[role=menuitem]')].find((b) => b.textContent.trim() === '登录');" +
      "    if (item) item.click(); else button(document, '新增条目')?.click();" +
      "    return null;" +
      "  }, 'the name field');" +
      "  setValue(nameField, name);" +
      "  setValue(field('用户名 / 邮箱'), 'agent@example.com');" +
      "  setValue(field('密码'), 'pass-' + name);" +
      "  setValue(field('备注（可不填）'), note);" +
      "  await frame();" +
      "  button(document.querySelector('.panel-form'), '保存').click();" +
      "  const outcome = await waitFor(() => {" +
      "    const error = document.querySelector('.panel-form .panel-error');" +
      "    if (error && error.textContent.trim()) return error.textContent.trim();" +
      "    return !document.querySelector('.panel-form') && document.body.innerText.includes('上次修改 ') ? 'saved' : null;" +
      "  }, 'the saved login or its error');" +
      "  if (outcome !== 'saved') return outcome;" +
      "  (await waitFor(() => button(document, '‹ 返回列表'), 'the way back')).click();" +
      "  (await waitFor(() => button(document.querySelector('.kind-switch'), '话术'), '话术')).click();" +
      "  await waitFor(() => document.querySelector('.toolbar'), 'the phrases');" +
      "  return '';" +
      "})();",
    [name, note],
  );
}

/** Opens the editor, saves a new phrase and returns the form's error, or "" once it closed. */
export function saveNewPhrase(
  app: EngineApp,
  title: string,
  again = false,
  text = "Text of " + title,
): Promise<string> {
  return app.session.execute<string>(
    "const [title, again, text] = arguments;" +
      "return (async () => {" +
      PAGE_WAITS +
      "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && b.textContent.trim() === name);" +
      PAGE_SET_VALUE +
      "  if (!again) {" +
      "    button(document.querySelector('.toolbar') || document, '新增').click();" +
      "    let form; while (!(form = document.querySelector('.inline-editor')) && performance.now() < end) await frame();" +
      "    setValue(form.querySelector('input.soft-input'), title);" +
      "    const select = form.querySelector('select.folder-select');" +
      "    if (select && !select.value) setValue(select, [...select.options].find((o) => o.value).value);" +
      "    setValue(form.querySelector('textarea'), text);" +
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
    [title, again, text],
  );
}
