/**
 * Helpers of the hard-kill runs: a seeded random source, the page's own
 * controls driven from inside the page (so a burst of edits is quick), a log
 * of every value the page stores under the vault's key, and the wait for a
 * killed run's whole process tree.
 */
import { readdir, readFile } from "node:fs/promises";

import { WAIT_MS } from "./deadlines";
import type { AppHome } from "./harness";
import type { EngineSession } from "./support-engine";

/** mulberry32: small, seedable, good enough to pick moments and orders. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function shuffled<T>(list: T[], random: () => number): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

// Page-side helpers every action script starts with: find a row by its title,
// set a React-controlled field as typing would, and wait for the next render.
const PRELUDE =
  "const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
  // A deadline in time, not in frames: a busy machine renders the frames but the page's update
  // may take many of them.
  "const waitFor = async (find, what) => {" +
  `  const end = performance.now() + ${WAIT_MS};` +
  "  while (performance.now() < end) { const found = find(); if (found) return found; await frame(); }" +
  "  throw new Error('not found: ' + what);" +
  "};" +
  "const rowOf = (title) => [...document.querySelectorAll('.native-row')].find((row) => {" +
  "  const main = row.querySelector('.row-main');" +
  "  const label = main && main.getAttribute('aria-label');" +
  "  return label === '展开 ' + title || label === '已展开 ' + title;" +
  "});" +
  // The list keeps only the rows near its viewport in the document: one not there yet is
  // scrolled towards, as a user would, from the top again after the end.
  "const seek = (title) => {" +
  "  const row = rowOf(title);" +
  "  if (row) return row;" +
  "  const list = document.querySelector('.native-list');" +
  "  if (list) list.scrollTop = list.scrollTop + list.clientHeight >= list.scrollHeight - 1 ? 0 : list.scrollTop + list.clientHeight / 2;" +
  "  return null;" +
  "};" +
  "const buttonIn = (root, name) => [...root.querySelectorAll('button')].find((b) =>" +
  "  !b.disabled && (b.textContent.trim() === name || b.getAttribute('aria-label') === name));" +
  "const setValue = (el, value) => {" +
  "  const proto = Object.getPrototypeOf(el);" +
  "  Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);" +
  "  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));" +
  "};" +
  "const expand = async (title) => {" +
  "  const row = await waitFor(() => seek(title), title);" +
  "  if (!row.classList.contains('expanded')) row.querySelector('.row-main').click();" +
  "  return waitFor(() => { const r = rowOf(title); return r && r.querySelector('.row-actions') && r; }, 'expanded ' + title);" +
  "};" +
  "const fillEditor = async (title, text) => {" +
  "  const form = await waitFor(() => document.querySelector('.inline-editor'), 'the editor');" +
  "  if (title !== null) setValue(form.querySelector('input.soft-input'), title);" +
  "  const select = form.querySelector('select.folder-select');" +
  "  if (select && !select.value) setValue(select, [...select.options].find((o) => o.value).value);" +
  "  setValue(form.querySelector('textarea'), text);" +
  "  await frame();" +
  "  (await waitFor(() => buttonIn(form, '保存'), 'save')).click();" +
  "  await waitFor(() => !document.querySelector('.inline-editor'), 'the editor closed');" +
  "};";

export type BurstAction =
  | { kind: "add"; title: string; text: string }
  | { kind: "edit"; title: string; text: string }
  | { kind: "pin"; title: string }
  | { kind: "reorder"; title: string }
  | { kind: "trash"; title: string }
  | { kind: "picture"; name: string };

const ACTION_SCRIPTS: Record<BurstAction["kind"], string> = {
  add:
    "const [a] = arguments;" +
    "(await waitFor(() => buttonIn(document.querySelector('.toolbar') || document, '新增'), '新增')).click();" +
    "await fillEditor(a.title, a.text);",
  edit:
    "const [a] = arguments;" +
    "const row = await expand(a.title);" +
    "buttonIn(row, '编辑').click();" +
    "await fillEditor(null, a.text);",
  pin:
    "const [a] = arguments;" +
    "(await waitFor(() => seek(a.title), a.title)).querySelector('.native-pin').click();",
  reorder:
    "const [a] = arguments;" +
    "const grip = await waitFor(() => { const r = seek(a.title); return r && buttonIn(r, '拖动排序 ' + a.title); }, 'grip');" +
    "grip.click();" +
    "const menu = await waitFor(() => document.querySelector('[role=menu][aria-label=\"拖动排序 ' + a.title + '\"]'), 'menu');" +
    "const step = [...menu.querySelectorAll('[role=menuitem]')].find((b) => !b.disabled);" +
    "if (step) step.click(); else menu.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));",
  trash:
    "const [a] = arguments;" +
    "const row = await expand(a.title);" +
    "row.querySelector('.row-menu-button').click();" +
    // The menu is drawn over the page, outside the row.
    "const menu = await waitFor(() => document.querySelector('[role=menu][aria-label=\"更多操作 ' + a.title + '\"]'), 'row menu');" +
    "(await waitFor(() => [...menu.querySelectorAll('[role=menuitem]')].find((b) => b.textContent.trim() === '移到回收站'), 'trash item')).click();" +
    "await waitFor(() => !rowOf(a.title), 'row gone');",
  picture:
    "const [a, base64] = arguments;" +
    "(await waitFor(() => buttonIn(document.querySelector('.kind-switch'), '图片'), '图片')).click();" +
    "const input = await waitFor(() => document.querySelector('input[data-image-picker]'), 'picker');" +
    "const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));" +
    "const data = new DataTransfer();" +
    "data.items.add(new File([bytes], a.name + '.png', { type: 'image/png' }));" +
    "input.files = data.files;" +
    "input.dispatchEvent(new Event('change', { bubbles: true }));" +
    "await frame();" +
    "(await waitFor(() => buttonIn(document.querySelector('.kind-switch'), '话术'), '话术')).click();" +
    "await waitFor(() => document.querySelector('.native-list'), 'the list');",
};

/** Runs one action through the page's controls; resolves once the page took it. */
export async function perform(
  session: EngineSession,
  action: BurstAction,
  picture: string,
): Promise<void> {
  await session.execute(
    `return (async () => { ${PRELUDE} ${ACTION_SCRIPTS[action.kind]} return true; })();`,
    [action, picture],
  );
}

export interface VaultWrite {
  at: number;
  value: string;
}

/** Records every value the page hands to storage under `key`, with the time of the call. */
export async function logWrites(session: EngineSession, key: string): Promise<void> {
  await session.execute(
    "const [key] = arguments;" +
      "const log = []; window.__writes = log; window.__writesClosed = false;" +
      "const setItem = Storage.prototype.setItem;" +
      "Storage.prototype.setItem = function (name, value) {" +
      "  if (name === key) {" +
      // Once the log is taken the run is as good as killed: later writes never happen.
      "    if (window.__writesClosed) return;" +
      "    log.push({ at: Date.now(), value: String(value) });" +
      "  }" +
      "  return setItem.call(this, name, value);" +
      "};" +
      "return true;",
    [key],
  );
}

/**
 * Runs a save through the editor and, in the same script, notes when the window confirmed it
 * (the editor closed) and takes the log: the kill can follow the confirmation within a few ms.
 */
export async function confirmThenTakeWrites(
  session: EngineSession,
  action: BurstAction,
): Promise<{ confirmedAt: number; writes: VaultWrite[] }> {
  return session.execute(
    `return (async () => { ${PRELUDE} ${ACTION_SCRIPTS[action.kind]}` +
      " const confirmedAt = Date.now(); window.__writesClosed = true;" +
      " return { confirmedAt, writes: window.__writes }; })();",
    [action, ""],
  );
}

const WEBKIT_PROCESSES = new Set(["quillett", "WebKitWebProces", "WebKitNetworkPr"]);

/** Process ids of the application and its web engine's helpers running with this HOME. */
export async function processTreeOf(home: AppHome): Promise<number[]> {
  const found: number[] = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const comm = (await readFile(`/proc/${entry}/comm`, "utf8")).trim();
      if (!WEBKIT_PROCESSES.has(comm)) continue;
      const environ = await readFile(`/proc/${entry}/environ`, "utf8");
      if (environ.split("\0").includes(`HOME=${home.root}`)) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

/** Waits until no process of the killed run is left to touch the data folder. */
export async function processTreeGone(home: AppHome, timeoutMs = WAIT_MS): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  let left = await processTreeOf(home);
  while (left.length > 0 && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 50));
    left = await processTreeOf(home);
  }
  if (left.length > 0) {
    const names = await Promise.all(
      left.map(
        async (pid) =>
          `${pid} ${(await readFile(`/proc/${pid}/comm`, "utf8").catch(() => "?")).trim()}`,
      ),
    );
    throw new Error(`processes of the killed run still running: ${names.join(", ")}`);
  }
}
