// The hub over a vault of 10,000 snippets in a plain browser: the lists keep only the rows near
// their viewport in the document, and still behave as if every row were there.
import { describe, expect, it, beforeAll } from "vitest";
import { buildVault } from "../../page/vault/document";
import type { VaultItem } from "../../page/vault/types";
import { holdScript, nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";

const e2e = useBrowser();
const COUNT = 10_000;
/** Far fewer than the vault holds, and more than any of these windows shows. */
const ROW_BOUND = 120;

const STAGES = ["询盘接待", "产品样品", "报价成交", "定制生产", "客户跟进", "物流清关", "售后争议"];
const items: VaultItem[] = Array.from({ length: COUNT }, (_, i) => ({
  id: `big-${i}`,
  kind: "snippet",
  label: `Row ${i}` + (i % 50 === 7 ? " golden" : ""),
  secret: "Thanks for your order, we ship it today.",
  folder: STAGES[i % STAGES.length],
  createdAt: 1_700_000_000_000 + i,
  updatedAt: 1_700_000_000_000 + i,
}));

let seed: Seed;

beforeAll(async () => {
  seed = await sealSeed(buildVault(items, undefined, 1));
});

/** Records the row index of every finished row entrance in `window.__entrances`. */
function recordEntrances() {
  const seen: string[] = [];
  Object.assign(window, { __entrances: seen });
  document.addEventListener(
    "animationend",
    (event) => {
      const row = event.target as HTMLElement;
      if (event.animationName === "row-in") seen.push(row.dataset.rowIndex ?? "?");
    },
    true,
  );
}

async function openHub(options: OpenOptions = {}): Promise<Page> {
  const { page } = await e2e.openApp({
    reducedMotion: "reduce",
    viewport: { width: 1100, height: 760 },
    ...options,
    initScript: [seedScript(seed), { content: `(${recordEntrances.toString()})();` }],
  });
  await page.locator(".app-shell .native-row").first().waitFor({ timeout: 30_000 });
  await nextFrames(page);
  return page;
}

interface ListState {
  /** Rows in the document. */
  rows: number;
  /** Titles of the rows that intersect the viewport, top to bottom. */
  shown: string[];
  /** Whether rendered rows cover the whole viewport (no gap element shows). */
  covered: boolean;
  /** Whether the rows in view are consecutive list rows in order. */
  consecutive: boolean;
  scrollHeight: number;
}

/** What the scrolling list (the full list or the mini list) holds and shows now. */
function listState(page: Page, selector = ".native-list"): Promise<ListState> {
  return page.evaluate((listSelector) => {
    const list = document.querySelector<HTMLElement>(listSelector)!;
    const top = list.scrollTop;
    const bottom = top + list.clientHeight;
    const children = [...list.children] as HTMLElement[];
    const inView = children.filter(
      (child) => child.offsetTop < bottom && child.offsetTop + child.offsetHeight > top,
    );
    const rows = inView.filter((child) => child.dataset.rowIndex !== undefined);
    const indices = rows.map((row) => Number(row.dataset.rowIndex));
    return {
      rows: children.filter((child) => child.dataset.rowIndex !== undefined).length,
      shown: rows.map((row) =>
        (
          row.querySelector(".row-title > span:first-child, .mini-row-title")?.textContent ?? ""
        ).trim(),
      ),
      covered: inView.every((child) => !child.classList.contains("row-gap")),
      consecutive: indices.every((index, at) => at === 0 || index === indices[at - 1] + 1),
      scrollHeight: list.scrollHeight,
    };
  }, selector);
}

/**
 * The list's state once its view holds rows alone, in order, and `want` holds. A scroll set by a
 * script is answered at the next frame, before it is drawn, so a read between the two can see a
 * gap that never reaches the screen.
 */
async function viewSettled(
  page: Page,
  want: (state: ListState) => boolean = () => true,
  selector = ".native-list",
): Promise<ListState> {
  let settled: ListState | undefined;
  await expect
    .poll(() => listState(page, selector), { timeout: 10_000 })
    .toSatisfy((state: ListState) => {
      settled = state;
      return state.covered && state.consecutive && want(state);
    });
  return settled ?? listState(page, selector);
}

const search = (page: Page) => page.locator(".native-search input");
const statusCount = (page: Page) => page.locator(".status-bar").innerText();

describe("a 10,000-item list", () => {
  it("holds a bounded number of rows, plays the entrance only on the first ones, and scrolls to the last row with End", async () => {
    const page = await openHub({ reducedMotion: "no-preference" });
    expect(await statusCount(page)).toBe(COUNT + " 条");
    const first = await viewSettled(page, (state) => state.shown[0] === "Row 0");
    expect(first.rows).toBeLessThan(ROW_BOUND);
    // As tall as every row laid out: 10,000 rows of at least 40 px.
    expect(first.scrollHeight).toBeGreaterThan(COUNT * 40);

    const entrances = () =>
      page.evaluate(() => (window as unknown as { __entrances: string[] }).__entrances.map(Number));
    await page.evaluate(() =>
      Promise.all(document.getAnimations().map((animation) => animation.finished)),
    );
    const played = await entrances();
    expect(played.length).toBeGreaterThan(5);
    expect(Math.max(...played)).toBeLessThan(40);

    // End on a focused row scrolls the list itself to its end.
    await page.locator(".native-list .row-main").first().focus();
    await page.keyboard.press("End");
    const end = await viewSettled(page, (state) => state.shown.at(-1) === "Row 9999");
    expect(end.rows).toBeLessThan(ROW_BOUND);
    // Rows scrolled into the document are shown at rest, without an entrance.
    await page.evaluate(() =>
      Promise.all(document.getAnimations().map((animation) => animation.finished)),
    );
    expect(await entrances()).toEqual(played);
    expect(await page.locator(".native-list > .native-row:not([data-entered])").count()).toBe(0);
    // The focused row stays in the document, far above the viewport, and keeps the focus.
    expect(
      await page.evaluate(() =>
        document.activeElement?.closest("[data-row-index]")?.getAttribute("data-row-index"),
      ),
    ).toBe("0");
  });

  it("moves the selection with ArrowDown past the rendered rows, keeping it in view", async () => {
    const page = await openHub();
    await search(page).focus();
    const steps = 75;
    for (let i = 0; i < steps; i++) await search(page).press("ArrowDown");
    const selected = page.locator(".native-list > .native-row.selected");
    await expect.poll(() => selected.getAttribute("data-row-index")).toBe(String(steps));
    expect(await selected.locator(".row-title").innerText()).toContain("Row " + steps);
    const state = await viewSettled(page, (view) => view.shown.includes("Row " + steps));
    expect(state.rows).toBeLessThan(ROW_BOUND);
    await search(page).press("ArrowUp");
    await expect.poll(() => selected.getAttribute("data-row-index")).toBe(String(steps - 1));
  });

  it("shows the right rows when a search narrows the list deep down, then widens it again", async () => {
    const page = await openHub();
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".native-list")!;
      list.scrollTop = list.scrollHeight / 2;
    });
    await viewSettled(page, (state) => /^Row [45]\d\d\d$/.test(state.shown[0] ?? ""));

    // Every fiftieth row: 200 of them, more than the window renders.
    await search(page).fill("golden");
    await expect.poll(() => statusCount(page)).toBe("200 条");
    const narrowed = await viewSettled(page, (state) => state.shown.length > 0);
    expect(narrowed.shown.length).toBeGreaterThan(5);
    // The shortened list ends above the old scroll position: it shows its last rows.
    expect(narrowed.shown.at(-1)).toBe("Row 9957 golden");
    for (const title of narrowed.shown) expect(title).toMatch(/ golden$/);
    await page.evaluate(() => {
      document.querySelector<HTMLElement>(".native-list")!.scrollTop = 0;
    });
    const atTop = await viewSettled(page, (state) => state.shown[0] === "Row 7 golden");
    for (const title of atTop.shown) expect(title).toMatch(/ golden$/);

    // A handful of hits (the search also takes near matches): every one of them in view.
    await search(page).fill("Row 9876");
    await expect.poll(async () => (await listState(page)).shown).toContain("Row 9876");
    const few = await listState(page);
    expect(few.shown.length + " 条").toBe(await statusCount(page));
    expect(few.rows).toBe(few.shown.length);

    await search(page).fill("");
    await expect.poll(() => statusCount(page)).toBe(COUNT + " 条");
    const widened = await viewSettled(page, (state) => state.shown[0] === "Row 0");
    expect(widened.rows).toBeLessThan(ROW_BOUND);
    expect(widened.scrollHeight).toBeGreaterThan(COUNT * 40);
  });

  it("finds the same rows by pinyin while the search is being prepared as after", async () => {
    // The dictionary held back until the search is prepared without it; then, with the page's
    // CPU slowed down, the preparation with pinyin lasts long enough to search during it.
    const dictionary = holdScript(/\/pinyinConverter-[^/]*\.js$/);
    const page = await openHub({ prepare: dictionary.prepare });
    const workers: string[] = [];
    page.on("worker", (worker) => workers.push(worker.url()));
    const mark = (name: string, value: string) =>
      page.locator(`html[data-${name}='${value}']`).waitFor({ state: "attached" });
    await mark("search", "prepared");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 8 });
    dictionary.release();
    await mark("pinyin", "loaded");
    await mark("search", "preparing");
    // The folders' pinyin: 物流清关 is every seventh row from row 5 on, 报价成交 from row 2 on.
    const expected: [string, string][] = [
      ["wl", "1428 条"],
      ["wlqg", "1428 条"],
      ["bj", "1429 条"],
      ["baojia", "1429 条"],
      ["golden", "200 条"],
      ["物流", "1428 条"],
    ];
    const states: (string | null)[] = [];
    for (const round of [1, 2]) {
      for (const [query, count] of expected) {
        states.push(await page.evaluate(() => document.documentElement.dataset.search ?? null));
        await search(page).fill(query);
        await expect.poll(() => statusCount(page)).toBe(count);
      }
      if (round === 1) {
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
        await mark("search", "prepared");
      }
    }
    expect(states).toContain("preparing");
    // The pinyin came from the worker.
    expect(workers.some((url) => /\/pinyin\.worker-[^/]*\.js$/.test(url))).toBe(true);
  });

  it("finds rows by pinyin where the pinyin worker cannot start", async () => {
    const page = await openHub({
      prepare: (context) => context.route(/\/pinyin\.worker-[^/]*\.js$/, (route) => route.abort()),
    });
    await page.locator("html[data-pinyin='loaded']").waitFor({ state: "attached" });
    await page.locator("html[data-search='prepared']").waitFor({ state: "attached" });
    await search(page).fill("wlqg");
    await expect.poll(() => statusCount(page)).toBe("1428 条");
    expect(page.workers()).toEqual([]);
  });

  it("drags the last row in view onto one above it, deep in the list", async () => {
    const page = await openHub();
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".native-list")!;
      list.scrollTop = list.scrollHeight * 0.7;
    });
    await viewSettled(page);
    // The lowest row wholly inside the list's box, and the row four above it.
    const { source, target } = await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".native-list")!;
      const box = list.getBoundingClientRect();
      const rows = [...list.querySelectorAll<HTMLElement>(":scope > .native-row")].filter((row) => {
        const r = row.getBoundingClientRect();
        return r.top >= box.top && r.bottom <= box.bottom;
      });
      const last = rows[rows.length - 1];
      return { source: last.dataset.sortId!, target: rows[rows.length - 5].dataset.sortId! };
    });
    const grip = (id: string) => page.locator(`.native-list > [data-sort-id="${id}"] .drag-handle`);
    const from = (await grip(source).boundingBox())!;
    const to = (await page.locator(`.native-list > [data-sort-id="${target}"]`).boundingBox())!;
    const indexOf = (id: string) =>
      page.locator(`.native-list > [data-sort-id="${id}"]`).getAttribute("data-row-index");
    const targetIndex = await indexOf(target);

    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2, to.y + to.height / 2, { steps: 12 });
    expect(await page.locator(".native-list > .native-row.dragging").count()).toBe(1);
    await page.mouse.up();

    await expect.poll(() => indexOf(source)).toBe(targetIndex);
    expect(await indexOf(target)).toBe(String(Number(targetIndex) + 1));
    await viewSettled(page);
  });

  it("keeps a grip's step menu open and working while the list moves far away under it", async () => {
    const page = await openHub();
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".native-list")!;
      list.scrollTop = list.scrollHeight * 0.5;
    });
    const deep = await viewSettled(page);
    const title = deep.shown[2];
    const row = page.locator(".native-list > .native-row").filter({
      has: page.getByRole("button", { name: "展开 " + title, exact: true }),
    });
    const index = Number(await row.getAttribute("data-row-index"));
    const grip = (await row.locator(".drag-handle").boundingBox())!;
    await page.mouse.click(grip.x + grip.width / 2, grip.y + grip.height / 2);
    const menu = page.getByRole("menu", { name: "拖动排序 " + title, exact: true });
    await menu.waitFor();

    // Something else moves the list (a late save, a row that was following its opening): the
    // grip's row is thousands of rows from the viewport now.
    await page.evaluate(() => {
      document.querySelector<HTMLElement>(".native-list")!.scrollTop = 0;
    });
    await viewSettled(page, (state) => state.shown[0] === "Row 0");
    expect(await menu.isVisible()).toBe(true);
    const down = (await menu.getByRole("menuitem", { name: "下移" }).boundingBox())!;
    await page.mouse.click(down.x + down.width / 2, down.y + down.height / 2);
    await expect.poll(() => row.getAttribute("data-row-index")).toBe(String(index + 1));
    expect(await menu.count()).toBe(0);
  });

  it("selects all 10,000 in bulk mode, rows scrolled into the document included", async () => {
    const page = await openHub();
    await page.locator(".select-toggle").click();
    const bar = page.locator(".bulk-bar");
    await bar.getByRole("button", { name: "全选", exact: true }).click();
    await expect.poll(() => bar.locator("span").first().innerText()).toBe("已选 " + COUNT + " 条");
    const unchecked = () => page.locator(".native-list > .native-row:not(.checked)").count();
    expect(await unchecked()).toBe(0);
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".native-list")!;
      list.scrollTop = list.scrollHeight;
    });
    await expect.poll(async () => (await listState(page)).shown.at(-1)).toBe("Row 9999");
    expect(await unchecked()).toBe(0);
    // A row far from the first screen leaves the selection from its own check box.
    await page.getByRole("checkbox", { name: "选择 Row 9999", exact: true }).click();
    await expect
      .poll(() => bar.locator("span").first().innerText())
      .toBe("已选 " + (COUNT - 1) + " 条");
  });

  it("windows the mini list as well", async () => {
    const page = await openHub();
    await page.getByRole("button", { name: "迷你模式" }).click();
    await page.locator(".mini-list .mini-row").first().waitFor();
    const first = await viewSettled(page, (state) => state.shown[0] === "Row 0", ".mini-list");
    expect(first.rows).toBeLessThan(ROW_BOUND);
    await page.evaluate(() => {
      const list = document.querySelector<HTMLElement>(".mini-list")!;
      list.scrollTop = list.scrollHeight;
    });
    await viewSettled(page, (state) => state.shown.at(-1) === "Row 9999", ".mini-list");
  });
});
