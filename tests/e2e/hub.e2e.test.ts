// The application hub over the built page: copy flows, keys, trash and undo, window modes,
// with a recording stand-in for the desktop bridge (or none, as in a plain browser).
import { pbkdf2Sync, randomBytes } from "node:crypto";
import { describe, expect, it, beforeAll } from "vitest";
import { preferenceTable } from "../../page/settings/preferenceTable";
import { buildVault } from "../../page/vault/document";
import { standardStages } from "../../page/vault/stages";
import type { VaultItem } from "../../page/vault/types";
import { sampleItems } from "../fixtures/sample-items";
import type { Locator } from "playwright-core";
import { desktopStubScript, FRAME_MEMBERS, type StubbedWindow } from "./desktopStub";
import {
  holdScript,
  nextFrames,
  screenshotPath,
  useBrowser,
  type OpenOptions,
  type Page,
} from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";
import { coveredAt, pressAtCentre, reachedAtCentre, withinScroller } from "./geometry";

const e2e = useBrowser();

let seed: Seed;

beforeAll(async () => {
  const data = buildVault(sampleItems, undefined, 1);
  seed = await sealSeed(data);
});

interface StubOptions {
  copyFails?: boolean;
}

/** A desktop bridge that records every call and lets the test fire the shell's events. */
const stubDesktop = (options: StubOptions) =>
  desktopStubScript({
    platform: "win32",
    buildTime: "2026-12-15",
    copyFails: options.copyFails === true,
    members: [...FRAME_MEMBERS, "copyText", "didCopy", "getVersion", "getBuildTime", "flushDone"],
  });

interface AppOptions extends OpenOptions {
  stub?: StubOptions | false;
  /** Without the seeded vault the page starts from what `storage` holds. */
  seeded?: boolean;
  /** The vault seeded in place of the sample items'. */
  vault?: Seed;
  storage?: Record<string, string>;
  /** Opens without waiting for the pinyin dictionary, which loads after the start screen. */
  beforePinyin?: boolean;
  /** Opens without waiting for the window of the opened vault (nor the dictionary). */
  beforeWindow?: boolean;
}

async function openHub(options: AppOptions = {}): Promise<Page> {
  const {
    stub = {},
    storage = {},
    seeded = true,
    vault = seed,
    beforePinyin = false,
    beforeWindow = false,
    ...rest
  } = options;
  const scripts: NonNullable<OpenOptions["initScript"]> = [
    seeded ? seedScript(vault) : { content: "" },
    {
      content: `for (const [k, v] of Object.entries(${JSON.stringify(storage)})) if (localStorage.getItem(k) === null) localStorage.setItem(k, v);`,
    },
  ];
  if (stub !== false) scripts.push(stubDesktop(stub));
  const { page } = await e2e.openApp({ reducedMotion: "reduce", ...rest, initScript: scripts });
  if (beforeWindow) return page;
  await page.locator(".app-shell, .start-error").first().waitFor();
  if (!beforePinyin) await pinyinLoaded(page);
  await nextFrames(page);
  return page;
}

const pinyinLoaded = (page: Page) =>
  page.locator("html[data-pinyin='loaded']").waitFor({ state: "attached" });

const calls = (page: Page) =>
  page.evaluate(() => (window as unknown as StubbedWindow).__calls.slice());
const callsNamed = async (page: Page, name: string) =>
  (await calls(page)).filter((call) => call[0] === name);
const clearCalls = (page: Page) =>
  page.evaluate(() => {
    (window as unknown as StubbedWindow).__calls.length = 0;
  });
const fire = (page: Page, event: string, payload?: unknown) =>
  page.evaluate(([name, value]) => (window as unknown as StubbedWindow).__fire(name, value), [
    event,
    payload,
  ] as const);
const setCopyFails = (page: Page, fails: boolean) =>
  page.evaluate((value) => {
    (window as unknown as StubbedWindow).__stub.copyFails = value;
  }, fails);

const search = (page: Page) => page.locator(".native-search input");
const row = (page: Page, title: string) =>
  page
    .locator("article.native-row")
    .filter({ has: page.getByRole("button", { name: new RegExp("展开 " + title) }) });
/** The toast's message once any leaving copy of an earlier one has gone; empty without a toast. */
const toastText = (page: Page) =>
  page.evaluate(() => {
    const spans = document.querySelectorAll(".toast-host .toast-text > span");
    return spans.length === 1 ? (spans[0]!.textContent ?? "") : spans.length === 0 ? "" : "…";
  });
const countOf = (locator: Locator) => locator.count();
const visible = (locator: Locator) => locator.isVisible();
const textOf = (locator: Locator) => locator.evaluate((el) => el.textContent ?? "");
const hasClass = (locator: Locator, name: string) =>
  locator.evaluate((el, cls) => el.classList.contains(cls), name);

describe("search and copy", () => {
  it("searches by pinyin once the dictionary, which loads after the start, has arrived", async () => {
    const dictionary = holdScript(/\/pinyinConverter-[^/]*\.js$/);
    const page = await openHub({ beforePinyin: true, prepare: dictionary.prepare });
    const titles = async () =>
      (await page.locator("article.native-row .row-title").allInnerTexts()).map(
        (text) => text.split("\n")[0],
      );
    await search(page).fill("wl");
    await nextFrames(page);
    expect(await titles()).toEqual([]);
    await search(page).fill("bjsm");
    await nextFrames(page);
    expect(await titles()).toEqual([]);
    dictionary.release();
    await pinyinLoaded(page);
    await expect.poll(titles).toEqual(["报价说明"]);
    await search(page).fill("wl");
    await expect.poll(titles).toEqual(["物流时效"]);
  });

  it("copies the selected row by click, double click and Enter", async () => {
    const page = await openHub();
    await row(page, "欢迎语").locator(".native-copy").click();
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Hi there, thanks for reaching out!"],
    ]);
    await expect.poll(() => callsNamed(page, "didCopy")).toHaveLength(1);
    await expect(
      row(page, "欢迎语").evaluate((el) => el.classList.contains("copied")),
    ).resolves.toBe(true);

    await clearCalls(page);
    await row(page, "报价说明").locator(".row-main").dblclick();
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Our price is 10 USD per set."],
    ]);

    await clearCalls(page);
    await search(page).fill("物流");
    await search(page).press("Enter");
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Parcels usually arrive within 7 days."],
    ]);
  });

  it("moves the selection with the arrow keys and copies the new row", async () => {
    const page = await openHub();
    await search(page).fill("s");
    const rows = page.locator("article.native-row");
    const firstTitle = await rows.nth(0).locator(".row-title").innerText();
    const secondTitle = await rows.nth(1).locator(".row-title").innerText();
    expect(firstTitle).not.toBe(secondTitle);
    await search(page).press("ArrowDown");
    await expect
      .poll(() => rows.nth(1).evaluate((el) => el.classList.contains("selected")))
      .toBe(true);
    await search(page).press("Enter");
    expect(await callsNamed(page, "copyText")).toHaveLength(1);
  });

  it("asks for missing values, then to confirm remembered ones, then copies", async () => {
    const page = await openHub();
    await search(page).fill("订单");
    await search(page).press("Enter");
    await expect.poll(() => toastText(page)).toBe("先填写：Order");
    expect(await callsNamed(page, "copyText")).toEqual([]);

    const order = row(page, "订单确认").locator('input[data-var="Order"]');
    await expect.poll(() => order.evaluate((el) => el === document.activeElement)).toBe(true);
    await order.fill("A-17");
    await order.press("Enter");
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Hi Friend, your order A-17 ships today."],
    ]);

    // A fresh fill state (the view was chosen again) takes the remembered value, and wants it
    // confirmed first.
    await page.locator(".sidebar .nav-item", { hasText: "全部" }).click();
    await search(page).fill("订单");
    await clearCalls(page);
    await search(page).press("Enter");
    await expect.poll(() => toastText(page)).toBe("带入了上次的Order（A-17），确认没错再复制一次");
    expect(await callsNamed(page, "copyText")).toEqual([]);
    await search(page).press("Enter");
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Hi Friend, your order A-17 ships today."],
    ]);
  });

  it("marks nothing when the clipboard refuses", async () => {
    const page = await openHub();
    await setCopyFails(page, true);
    await row(page, "欢迎语").locator(".native-copy").click();
    await nextFrames(page);
    expect(await callsNamed(page, "copyText")).toHaveLength(1);
    expect(await callsNamed(page, "didCopy")).toEqual([]);
    expect(await row(page, "欢迎语").evaluate((el) => el.classList.contains("copied"))).toBe(false);
    // No use mark: the recent view still holds only the item used before.
    await page.locator(".sidebar .nav-item", { hasText: "最近" }).click();
    await expect.poll(() => countOf(page.locator("article.native-row"))).toBe(1);
    await expect
      .poll(() => textOf(page.locator(".sidebar .nav-item", { hasText: "最近" }).locator(".count")))
      .toBe("1");
  });

  it("says why rows cannot be reordered in the recent view and during a search", async () => {
    const page = await openHub();
    const grip = page.getByRole("button", { name: "拖动排序 物流时效" });
    await page.locator(".sidebar .nav-item", { hasText: "最近" }).click();
    await expect.poll(() => grip.getAttribute("title")).toBe("最近使用按时间排列，不能手动排序");
    expect(await grip.isDisabled()).toBe(true);
    await page.locator(".sidebar .nav-item", { hasText: "全部" }).click();
    await search(page).fill("物流");
    await expect.poll(() => grip.getAttribute("title")).toBe("清除搜索和筛选后可排序");
  });

  it("copies nothing on an Enter that confirms an input method's text", async () => {
    const page = await openHub();
    await search(page).fill("欢迎");
    await search(page).evaluate((input) => {
      input.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "Enter",
          keyCode: 229,
          isComposing: true,
          bubbles: true,
        }),
      );
      input.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", keyCode: 229, bubbles: true }),
      );
    });
    await nextFrames(page);
    expect(await callsNamed(page, "copyText")).toEqual([]);
  });
});

describe("keys, events and window modes", () => {
  it("layers Escape in bulk mode: the first leaves bulk mode, the second clears the query", async () => {
    const page = await openHub();
    await search(page).fill("s");
    await page.getByRole("button", { name: "选择", exact: true }).click();
    await expect.poll(() => visible(page.locator(".bulk-bar"))).toBe(true);
    await page.locator(".section-title").click();
    await page.keyboard.press("Escape");
    await expect.poll(() => countOf(page.locator(".bulk-bar"))).toBe(0);
    expect(await search(page).inputValue()).toBe("s");
    await page.keyboard.press("Escape");
    expect(await search(page).inputValue()).toBe("");

    // With the focus in the box one Escape does both.
    await search(page).fill("s");
    await page.getByRole("button", { name: "选择", exact: true }).click();
    await search(page).focus();
    await page.keyboard.press("Escape");
    await expect.poll(() => countOf(page.locator(".bulk-bar"))).toBe(0);
    expect(await search(page).inputValue()).toBe("");
  });

  it("ignores the shell's focus-search while the editor is open, and acts once it closed", async () => {
    const page = await openHub();
    await page.locator(".sidebar").getByTitle("报价成交", { exact: true }).click();
    await search(page).fill("价");
    await page.locator(".toolbar button", { hasText: "新增" }).click();
    const title = page.locator(".inline-editor input").first();
    await title.fill("新话术");
    await fire(page, "focus-search");
    await nextFrames(page);
    expect(await search(page).inputValue()).toBe("价");
    await expect.poll(() => textOf(page.locator(".section-title"))).toBe("报价成交");
    expect(await title.inputValue()).toBe("新话术");

    await page.locator(".inline-editor").getByRole("button", { name: "取消", exact: true }).click();
    await fire(page, "focus-search");
    await expect.poll(() => textOf(page.locator(".section-title"))).toBe("全部话术");
    expect(await search(page).inputValue()).toBe("");
    await expect
      .poll(() => search(page).evaluate((el) => el === document.activeElement))
      .toBe(true);
  });

  it("keeps the editor's working copy across view, query and window-mode changes", async () => {
    const page = await openHub();
    await row(page, "欢迎语").locator(".row-main").click();
    await row(page, "欢迎语").getByRole("button", { name: "编辑" }).click();
    const text = page.locator(".inline-editor textarea").first();
    await text.fill("Edited but not saved");
    await page.locator(".sidebar .nav-item", { hasText: "收藏" }).click();
    await search(page).fill("报价");
    await page.getByRole("button", { name: "迷你模式" }).click();
    await expect.poll(() => visible(page.locator(".app-shell.mini"))).toBe(true);
    await page.getByRole("button", { name: "恢复完整窗口" }).click();
    await expect
      .poll(() => page.locator(".inline-editor textarea").first().inputValue())
      .toBe("Edited but not saved");
  });

  it("keeps kind, view and query across a mode switch, and leaves the trash for mini", async () => {
    const page = await openHub();
    await page.locator(".sidebar").getByTitle("报价成交", { exact: true }).click();
    await search(page).fill("价");
    await page.getByRole("button", { name: "迷你模式" }).click();
    expect(await callsNamed(page, "setWindowMode")).toEqual([["setWindowMode", "mini"]]);
    await expect
      .poll(() => textOf(page.locator(".mini-folders .mini-tab.active")))
      .toBe("报价成交");
    expect(await search(page).inputValue()).toBe("价");
    await fire(page, "window-mode", "full");
    await expect.poll(() => textOf(page.locator(".section-title"))).toBe("报价成交");
    expect(await search(page).inputValue()).toBe("价");

    await page.locator(".sidebar .nav-item", { hasText: "回收站" }).click();
    await fire(page, "window-mode", "mini");
    await expect.poll(() => visible(page.locator(".app-shell.mini"))).toBe(true);
    await fire(page, "window-mode", "full");
    await expect.poll(() => textOf(page.locator(".section-title"))).toBe("全部话术");

    await page.locator(".kind-switch").getByRole("button", { name: "账号" }).click();
    await fire(page, "window-mode", "mini");
    await expect
      .poll(() => textOf(page.locator(".kind-switch.compact button[aria-pressed=true]")))
      .toBe("账号");
    await fire(page, "window-mode", "full");
    await expect.poll(() => textOf(page.locator(".section-title"))).toBe("全部账号");
  });

  it("copies the text as stored from a mini row", async () => {
    const page = await openHub();
    await fire(page, "window-mode", "mini");
    await page.locator(".mini-row", { hasText: "订单确认" }).click();
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Hi [Name], your order [Order] ships today."],
    ]);
    await expect
      .poll(() =>
        textOf(page.locator(".mini-row", { hasText: "订单确认" }).locator(".mini-copied")),
      )
      .toBe("已复制");

    // Enter in the mini search box copies the same way: the mini window fills nothing.
    await clearCalls(page);
    await search(page).fill("订单");
    await search(page).press("Enter");
    expect(await callsNamed(page, "copyText")).toEqual([
      ["copyText", "Hi [Name], your order [Order] ships today."],
    ]);
  });

  it("pushes each preference the shell applies at start: a stored word, else the default", async () => {
    // Every other pushed row has a stored word (its last, never its default); the rest have none.
    const pushed = preferenceTable.flatMap((row) => ("push" in row ? [row] : []));
    const stored = pushed.map((row, at) => (at % 2 === 0 ? String(row.words.at(-1)) : undefined));
    const storage = Object.fromEntries(
      pushed.flatMap((row, at) => (stored[at] === undefined ? [] : [[row.key, stored[at]]])),
    );
    const page = await openHub({ storage });
    const names = (await calls(page)).map((call) => call.join(":"));
    expect(names).toEqual(
      expect.arrayContaining(
        pushed.map((row, at) => `${row.push}:${stored[at] ?? String(row.fallback)}`),
      ),
    );
    expect(storage["quillet.theme"]).toBe("dark");
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
  });
});

describe("trash and undo", () => {
  it("undoes a move to the trash within 6 s and reports what came back", async () => {
    const page = await openHub();
    await row(page, "欢迎语").locator(".row-main").click();
    await row(page, "欢迎语")
      .getByRole("button", { name: /更多操作/ })
      .click();
    await page.getByRole("menuitem", { name: "移到回收站" }).click();
    await expect.poll(() => textOf(page.locator(".toast.undo-toast"))).toContain("已移入回收站");
    await expect.poll(() => countOf(row(page, "欢迎语"))).toBe(0);
    await page.locator(".toast").getByRole("button", { name: "撤销" }).click();
    await expect.poll(() => toastText(page)).toBe("已恢复到原目录");
    await expect.poll(() => countOf(row(page, "欢迎语"))).toBe(1);
  });

  it("drops the offer when its item was restored from the trash meanwhile", async () => {
    const page = await openHub();
    await page.getByRole("button", { name: "选择", exact: true }).click();
    await page.getByRole("checkbox", { name: "选择 欢迎语" }).click();
    await page.getByRole("checkbox", { name: "选择 报价说明" }).click();
    await page.locator(".bulk-bar").getByRole("button", { name: "移到回收站" }).click();
    await expect
      .poll(() => textOf(page.locator(".toast.undo-toast")))
      .toContain("已移入回收站 2 条");
    await page.locator(".sidebar .nav-item", { hasText: "回收站" }).click();
    await page.getByRole("button", { name: "恢复 欢迎语" }).click();
    await expect.poll(() => countOf(page.locator(".toast.undo-toast"))).toBe(0);
    await expect.poll(() => toastText(page)).toBe("已恢复到原目录");
  });

  it("lets a failure message replace the undo offer", async () => {
    const page = await openHub();
    await row(page, "欢迎语").locator(".row-main").click();
    await row(page, "欢迎语")
      .getByRole("button", { name: /更多操作/ })
      .click();
    await page.getByRole("menuitem", { name: "移到回收站" }).click();
    await expect.poll(() => countOf(page.locator(".toast.undo-toast"))).toBe(1);
    // Storage refuses every write from now on: the next change cannot be saved.
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
    });
    await row(page, "报价说明").locator(".row-main").click();
    await row(page, "报价说明")
      .getByRole("button", { name: /更多操作/ })
      .click();
    await page.getByRole("menuitem", { name: "移到回收站" }).click();
    await expect.poll(() => toastText(page)).toBe("移入回收站失败，条目保持原位");
    expect(await countOf(page.locator(".toast.undo-toast:not([inert])"))).toBe(0);
    expect(await countOf(row(page, "报价说明"))).toBe(1);
  });

  it("confirms a permanent delete: focus on cancel, Tab kept inside, Escape, a failure kept open", async () => {
    const page = await openHub();
    await row(page, "欢迎语").locator(".row-main").click();
    await row(page, "欢迎语")
      .getByRole("button", { name: /更多操作/ })
      .click();
    await page.getByRole("menuitem", { name: "移到回收站" }).click();
    await page.locator(".sidebar .nav-item", { hasText: "回收站" }).click();
    const dialog = page.getByRole("alertdialog", { name: "永久删除这条内容？" });
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? "");

    await page.getByRole("button", { name: "永久删除 欢迎语" }).click();
    await expect(dialog.getAttribute("aria-describedby")).resolves.toBeTruthy();
    await expect.poll(focused).toBe("取消");
    await page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe("永久删除");
    await page.keyboard.press("Tab");
    expect(await focused()).toBe("取消");
    await page.keyboard.press("Escape");
    await expect.poll(() => countOf(dialog)).toBe(0);

    await page.getByRole("button", { name: "永久删除 欢迎语" }).click();
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
    });
    await dialog.getByRole("button", { name: "永久删除" }).click();
    await expect
      .poll(() => textOf(dialog.getByRole("alert")))
      .toBe("永久删除失败，内容仍保留在回收站");
    expect(await dialog.getByRole("button", { name: "永久删除" }).isEnabled()).toBe(true);
    await dialog.getByRole("button", { name: "取消" }).click();
    expect(await countOf(page.getByRole("button", { name: "恢复 欢迎语" }))).toBe(1);
  });

  it("purges an item whose retention ran out while the app was open, at the next change", async () => {
    const page = await openHub();
    await page.clock.install();
    for (const title of ["欢迎语", "报价说明"]) {
      await row(page, title).locator(".row-main").click();
      await row(page, title)
        .getByRole("button", { name: /更多操作/ })
        .click();
      await page.getByRole("menuitem", { name: "移到回收站" }).click();
      await expect.poll(() => countOf(row(page, title))).toBe(0);
      // Seven days (the default retention) and a minute pass between the two.
      if (title === "欢迎语") await page.clock.fastForward(7 * 86_400_000 + 60_000);
    }
    await page.getByRole("button", { name: /^回收站/ }).click();
    await expect
      .poll(() => page.locator("article .row-title").allTextContents())
      .toEqual(["报价说明"]);
  });

  it("lets the offer lapse after 6 s", async () => {
    const page = await openHub();
    await page.clock.install();
    await row(page, "欢迎语").locator(".row-main").click();
    await row(page, "欢迎语")
      .getByRole("button", { name: /更多操作/ })
      .click();
    // Time stands still from here, however slowly the clicks go: only runFor moves it. The
    // pause lies a second ahead, as the page's clock keeps running until it is reached.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
    await page.getByRole("menuitem", { name: "移到回收站" }).click();
    await expect.poll(() => visible(page.locator(".toast.undo-toast"))).toBe(true);
    await page.clock.runFor(5_900);
    expect(await countOf(page.locator(".toast.undo-toast:not([inert])"))).toBe(1);
    // The offer ends at 6 s; a leaving toast is inert while it plays its exit.
    await page.clock.runFor(200);
    await expect.poll(() => countOf(page.locator(".toast.undo-toast:not([inert])"))).toBe(0);
  });
});

describe("plain browser, start-up and locked accounts", () => {
  it("reaches the load event on the document's own start screen, and runs the application after it", async () => {
    const chunk = holdScript(/\/startApp-[^/]*\.js$/);
    const page = await openHub({ beforeWindow: true, prepare: chunk.prepare });
    await chunk.asked;
    expect(await page.evaluate(() => document.readyState)).toBe("complete");
    // Nothing of the application has run: the screen is the document's markup, not a render.
    expect(await countOf(page.locator("#root"))).toBe(0);
    expect(await textOf(page.locator("main.loading-page"))).toContain("正在打开 Quillett…");
    chunk.release();
    await row(page, "欢迎语").waitFor();
    expect(await countOf(page.locator(".loading-page"))).toBe(0);
  });

  it("fetches the opened window after the load event and keeps the start screen until it is in", async () => {
    const chunk = holdScript(/\/AppWindow-[^/]*\.js$/);
    const page = await openHub({ beforeWindow: true, prepare: chunk.prepare });
    await chunk.asked;
    // The load event (the desktop's page_ready) has not waited for the chunk.
    expect(await page.evaluate(() => document.readyState)).toBe("complete");
    expect(await countOf(page.locator(".app-shell"))).toBe(0);
    expect(await textOf(page.locator(".loading-page"))).toContain("正在打开 Quillett…");
    chunk.release();
    await row(page, "欢迎语").waitFor();
    expect(await countOf(page.locator(".loading-page"))).toBe(0);
  });

  it("shows the start-up error when the vault cannot be opened, and retries by reloading", async () => {
    const page = await openHub({ seeded: false, storage: { "quillet.vault.v1": "{}" } });
    await expect.poll(() => textOf(page.locator(".start-error h1"))).toBe("Quillett 无法打开数据");
    expect(await textOf(page.locator(".start-error p"))).toBe(
      "本地数据无法打开，原数据和密钥已保留。请重试。",
    );
    expect(await page.evaluate(() => localStorage.getItem("quillet.vault.v1"))).toBe("{}");
    await Promise.all([
      page.waitForEvent("load"),
      page.getByRole("button", { name: "重试" }).click(),
    ]);
    await page.locator(".start-error").waitFor();
  });

  it("offers back the local records a start replaced, and puts them back", async () => {
    const page = await openHub({ seeded: false, storage: { "quillet.vault.v1": "{}" } });
    await page.locator(".start-error").waitFor();
    expect(await countOf(page.getByRole("button", { name: "恢复替换前的内容" }))).toBe(0);
    // The copy a start keeps when it replaced local records: here, an empty vault record.
    await page.evaluate(
      () =>
        new Promise<void>((resolve, reject) => {
          const open = indexedDB.open("quillet-replaced-records", 1);
          open.onupgradeneeded = () => open.result.createObjectStore("copy");
          open.onsuccess = () => {
            const tx = open.result.transaction("copy", "readwrite");
            tx.objectStore("copy").put(
              { replacedAt: Date.now(), records: { "quillet.vault.v1": "" } },
              "last",
            );
            tx.oncomplete = () => {
              open.result.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
          open.onerror = () => reject(open.error);
        }),
    );
    await Promise.all([
      page.waitForEvent("load"),
      page.getByRole("button", { name: "重试" }).click(),
    ]);
    // It says what the copy holds that differs from today's records: here, the phrases.
    await page.getByText("启动时，本地存储里与本机副本不同的内容（短语）被副本替换了").waitFor();
    await Promise.all([
      page.waitForEvent("load"),
      page.getByRole("button", { name: "恢复替换前的内容" }).click(),
    ]);
    // An empty vault record and no backups: a first run.
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => location.reload());
    await page.locator(".app-shell").waitFor();
    expect(await countOf(page.getByRole("button", { name: "恢复替换前的内容" }))).toBe(0);
  });

  it("copies through the web clipboard without the bridge", async () => {
    const page = await openHub({ stub: false });
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await row(page, "欢迎语").locator(".native-copy").click();
    await expect
      .poll(() => page.evaluate(() => navigator.clipboard.readText()))
      .toBe("Hi there, thanks for reaching out!");
    await expect.poll(() => hasClass(row(page, "欢迎语"), "copied")).toBe(true);
  });

  it("shows the lock screen on the account page and disables the search box", async () => {
    const page = await openHub({ storage: { "quillet.account-lock.v1": "{}" } });
    await page.locator(".kind-switch").getByRole("button", { name: "账号" }).click();
    await expect.poll(() => textOf(page.locator(".account-lock-title"))).toBe("账号页已上锁");
    expect(await countOf(page.getByLabel("账号页密码"))).toBe(1);
    expect(await search(page).isDisabled()).toBe(true);
    expect(await countOf(page.getByRole("button", { name: "新增条目" }))).toBe(0);
    await fire(page, "window-mode", "mini");
    await expect
      .poll(() => textOf(page.locator(".mini-locked")))
      .toContain("回到完整窗口，输入密码后再用");
  });
});

describe("account lock on the account page", () => {
  it("opens a door lock and closes it again when the page is left", async () => {
    const salt = randomBytes(16);
    const hash = pbkdf2Sync("door-pass-1", salt, 1000, 32, "sha256");
    const lock = {
      version: 1,
      salt: salt.toString("base64"),
      hash: hash.toString("base64"),
      iterations: 1000,
    };
    const page = await openHub({ storage: { "quillet.account-lock.v1": JSON.stringify(lock) } });
    const kinds = page.locator(".kind-switch");
    await kinds.getByRole("button", { name: "账号" }).click();
    await page.getByLabel("账号页密码").fill("door-pass-1");
    await page.getByLabel("账号页密码").press("Enter");
    await expect.poll(() => countOf(page.locator(".account-lock"))).toBe(0);
    expect(await search(page).isDisabled()).toBe(false);
    await kinds.getByRole("button", { name: "话术" }).click();
    await kinds.getByRole("button", { name: "账号" }).click();
    await expect.poll(() => textOf(page.locator(".account-lock-title"))).toBe("账号页已上锁");
    expect(await search(page).isDisabled()).toBe(true);
  });
});

describe("menus over the list", () => {
  const settled = (page: Page) =>
    page.evaluate(() =>
      Promise.all(document.getAnimations().map((animation) => animation.finished)),
    );
  const rowMenu = (page: Page, title: string) =>
    page.getByRole("menu", { name: "更多操作 " + title });
  const onTop = (names: readonly string[]) => names.map((name) => [name, true]);

  async function openRowMenu(page: Page, title: string) {
    await pressAtCentre(page, row(page, title).locator(".row-main"));
    await settled(page);
    await pressAtCentre(page, page.getByRole("button", { name: "更多操作 " + title }));
    await rowMenu(page, title).waitFor();
    // The menu measures its room a frame after it opens, and may turn upwards.
    await nextFrames(page, 3);
    await settled(page);
  }

  // The default and the smallest full window; the mini window's rows carry no menu.
  it.each([
    [900, 640],
    [680, 620],
  ])(
    "draws a row's menu and the bulk bar's menu on top, where real presses reach them, at %i × %i",
    async (width, height) => {
      const page = await openHub({ viewport: { width, height } });
      // High in the list the menu opens downwards over the rows after it.
      await openRowMenu(page, "欢迎语");
      const welcome = rowMenu(page, "欢迎语");
      expect(await reachedAtCentre(welcome.getByRole("menuitem"))).toEqual(
        onTop([...standardStages.filter((name) => name !== "询盘接待"), "移到回收站"]),
      );
      await pressAtCentre(page, welcome.getByRole("menuitem", { name: "售后争议" }));
      await expect.poll(() => toastText(page)).toBe("已移动到「售后争议」");

      // The last row's menu turns upwards, over the rows before it.
      await openRowMenu(page, "物流时效");
      const last = rowMenu(page, "物流时效");
      expect(await reachedAtCentre(last.getByRole("menuitem"))).toEqual(
        onTop([...standardStages.filter((name) => name !== "物流清关"), "移到回收站"]),
      );
      await pressAtCentre(page, last.getByRole("menuitem", { name: "移到回收站" }));
      await expect.poll(() => countOf(row(page, "物流时效"))).toBe(0);

      await pressAtCentre(page, page.getByRole("button", { name: "选择", exact: true }));
      await pressAtCentre(page, page.getByRole("checkbox", { name: "选择 欢迎语" }));
      await pressAtCentre(page, page.locator(".bulk-bar").getByRole("button", { name: "移动到" }));
      const bulk = page.getByRole("menu", { name: "移动到" });
      await bulk.waitFor();
      await settled(page);
      expect(await reachedAtCentre(bulk.getByRole("menuitem"))).toEqual(onTop(standardStages));
      await pressAtCentre(page, bulk.getByRole("menuitem", { name: "询盘接待" }));
      await expect.poll(() => toastText(page)).toBe("已把 1 条移到「询盘接待」");
    },
  );

  it("takes Tab from a row's menu button into its items and on to what follows the button", async () => {
    const page = await openHub();
    const focused = () =>
      page.evaluate(
        () =>
          document.activeElement?.getAttribute("aria-label") ??
          document.activeElement?.textContent?.trim() ??
          "",
      );
    await openRowMenu(page, "欢迎语");
    const button = page.getByRole("button", { name: "更多操作 欢迎语" });
    // Without the menu, Tab from the button goes here.
    await button.click();
    await expect.poll(() => countOf(rowMenu(page, "欢迎语"))).toBe(0);
    await button.focus();
    await page.keyboard.press("Tab");
    const after = await focused();

    await page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe("更多操作 欢迎语");
    await page.keyboard.press("Enter");
    await rowMenu(page, "欢迎语").waitFor();
    const items = [...standardStages.filter((name) => name !== "询盘接待"), "移到回收站"];
    for (const item of items) {
      await page.keyboard.press("Tab");
      expect(await focused()).toBe(item);
    }
    await page.keyboard.press("Tab");
    expect(await focused()).toBe(after);
    await page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe("移到回收站");
    for (const item of items.slice(0, -1).reverse()) {
      await page.keyboard.press("Shift+Tab");
      expect(await focused()).toBe(item);
    }
    await page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe("更多操作 欢迎语");
    await page.keyboard.press("Escape");
    await expect.poll(() => countOf(rowMenu(page, "欢迎语"))).toBe(0);
  });
});

describe("what was opened stays in view", () => {
  // Two pinned rows first, then more rows than the smallest full window shows.
  const rows: VaultItem[] = Array.from({ length: 30 }, (_, i) => ({
    id: "row-" + i,
    kind: "snippet",
    label: "Row " + i,
    secret: "Thanks for your order, we ship it today. ".repeat(3),
    folder: "询盘接待",
    ...(i < 2 ? { pinned: true } : {}),
  }));
  let long: Seed;
  beforeAll(async () => {
    long = await sealSeed(buildVault(rows, undefined, 1));
  });
  const LIST = ".list-frame > .native-list";
  const list = (page: Page) => page.locator(LIST);
  const scrollTop = (page: Page) => list(page).evaluate((element) => element.scrollTop);
  const settled = (page: Page) =>
    page.evaluate(() =>
      Promise.all(document.getAnimations().map((animation) => animation.finished)),
    );
  /** Turns the wheel over the list until it stands at its end. */
  async function wheelToEnd(page: Page) {
    await list(page).hover();
    await page.mouse.wheel(0, 5_000);
    await expect
      .poll(() =>
        list(page).evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1),
      )
      .toBe(true);
  }

  it("scrolls just enough to show the whole of the last row once it opened", async () => {
    const page = await openHub({
      vault: long,
      reducedMotion: "no-preference",
      viewport: { width: 680, height: 620 },
    });
    await settled(page);
    await wheelToEnd(page);
    await pressAtCentre(page, row(page, "Row 29").locator(".row-main"));
    await page.locator(".native-row.selected .row-detail").waitFor();
    await settled(page);
    await nextFrames(page);
    expect(await withinScroller(page, ".native-row.selected", LIST)).toBe(true);
    const actions = page.locator(".native-row.selected .row-actions").getByRole("button");
    expect(await actions.count()).toBe(3);
    expect((await reachedAtCentre(actions)).map(([, reached]) => reached)).toEqual([
      true,
      true,
      true,
    ]);
    await pressAtCentre(page, page.getByRole("button", { name: "复制", exact: true }));
    await expect.poll(() => callsNamed(page, "copyText")).toHaveLength(1);
  });

  it("leaves the list where the user is when a row pinned there moves the opened row", async () => {
    // Twelve pinned rows first: where the engine keeps the pinned row in place as it moves up
    // (scroll anchoring), the opened row below the pinned ones still stays out of sight.
    const page = await openHub({
      vault: await sealSeed(
        buildVault(
          rows
            .concat(rows.map((item) => ({ ...item, id: item.id + "b", label: item.label + "b" })))
            .slice(0, 40)
            .map((item, i) => ({ ...item, pinned: i < 12 ? true : undefined })),
          undefined,
          1,
        ),
      ),
      viewport: { width: 680, height: 620 },
    });
    const byId = (id: string) => `${LIST} [data-sort-id="${id}"]`;
    // Rows far from the viewport are not in the document: out of view.
    const inView = async (id: string) =>
      (await countOf(page.locator(byId(id)))) > 0 && withinScroller(page, byId(id), LIST);
    const opened = page.locator(byId("row-14"));
    await opened.evaluate((element) => element.scrollIntoView({ block: "start" }));
    await pressAtCentre(page, opened.locator(".row-main"));
    await page.locator(".native-row.selected .row-detail").waitFor();
    await list(page).hover();
    for (let turns = 0; turns < 40 && !(await inView("row-0b")); turns++) {
      await page.mouse.wheel(0, 120);
      await nextFrames(page);
    }
    expect([await inView("row-14"), await inView("row-0b")]).toEqual([false, true]);
    // Pinned, the row joins the pinned ones above the opened row, which moves down by one.
    const pin = page.locator(byId("row-0b") + " .native-pin");
    await pressAtCentre(page, pin);
    await expect.poll(() => pin.getAttribute("aria-pressed")).toBe("true");
    await settled(page);
    await nextFrames(page, 3);
    expect(await inView("row-14")).toBe(false);
    expect(await scrollTop(page)).toBeGreaterThan(100);
  });

  it("keeps the list where it was when a row's menu moves the row to the trash", async () => {
    const page = await openHub({ vault: long, viewport: { width: 680, height: 620 } });
    await row(page, "Row 15").evaluate((element) => element.scrollIntoView({ block: "start" }));
    await pressAtCentre(page, row(page, "Row 15").locator(".row-main"));
    await page.locator(".native-row.selected .row-detail").waitFor();
    await pressAtCentre(page, page.getByRole("button", { name: "更多操作 Row 15" }));
    const menu = page.getByRole("menu", { name: "更多操作 Row 15" });
    await menu.waitFor();
    await nextFrames(page, 3);
    const topOf = (title: string) =>
      row(page, title).evaluate((element) => Math.round(element.getBoundingClientRect().top));
    const places = [await topOf("Row 15"), await topOf("Row 16")];
    expect(await scrollTop(page)).toBeGreaterThan(300);
    await pressAtCentre(page, menu.getByRole("menuitem", { name: "移到回收站" }));
    await expect.poll(() => countOf(row(page, "Row 15"))).toBe(0);
    await page.locator(".toast-host").getByRole("button", { name: "撤销" }).waitFor();
    await nextFrames(page, 3);
    // The next row moves up into the gap, or (where the engine anchors the scroll on it) the
    // rows before it move down: either way the list stays where it was.
    expect(places).toContain(await topOf("Row 16"));
  });
});

describe("desktop rules", () => {
  // The root classes are the ones the shell's bridge script sets on the desktop.
  it.each([
    [false, 52, 42, "flex"],
    [true, 14, 36, "none"],
  ] as const)("with the desktop root classes: %s", async (desktop, sidebarTop, miniTop, lights) => {
    const page = await openHub({ viewport: { width: 900, height: 640 } });
    if (desktop) {
      await page.evaluate(() =>
        document.documentElement.classList.add("desktop-app", "platform-win32"),
      );
    }
    await nextFrames(page);
    const full = await page.evaluate(() => {
      const style = (selector: string) => getComputedStyle(document.querySelector(selector)!);
      return {
        sidebarTop: document.querySelector(".sidebar-top")!.getBoundingClientRect().height,
        lights: style(".sidebar-top .traffic-lights").display,
        titleFont: style(".section-head .section-title").fontFamily,
        bodyFont: style("body").fontFamily,
        dragRegion: style(".toolbar").getPropertyValue("app-region"),
      };
    });
    expect(full.sidebarTop).toBe(sidebarTop);
    expect(full.lights).toBe(lights);
    expect(full.titleFont === full.bodyFont).toBe(desktop);
    expect(full.dragRegion).toBe(desktop ? "no-drag" : "drag");

    await fire(page, "window-mode", "mini");
    await page.locator(".mini-top").waitFor();
    const mini = await page.evaluate(() => ({
      miniTop: document.querySelector(".mini-top")!.getBoundingClientRect().height,
      lightsWidth: document.querySelector(".mini-top .traffic-lights")!.getBoundingClientRect()
        .width,
    }));
    expect(mini.miniTop).toBe(miniTop);
    expect(mini.lightsWidth === 0).toBe(desktop);
  });
});

describe("screenshots", () => {
  for (const scheme of ["light", "dark"] as const) {
    it(`full and mini layouts, ${scheme}`, async () => {
      const page = await openHub({ colorScheme: scheme, viewport: { width: 900, height: 640 } });
      await row(page, "订单确认").locator(".row-main").click();
      await nextFrames(page, 4);
      await page.screenshot({ path: await screenshotPath(`hub-full-${scheme}`) });
      await page.setViewportSize({ width: 360, height: 440 });
      await fire(page, "window-mode", "mini");
      await nextFrames(page, 4);
      await page.screenshot({ path: await screenshotPath(`hub-mini-${scheme}`) });
    });
  }
});

describe("the smallest full window", () => {
  it("fits a new snippet's editor above the status bar, its edges in view", async () => {
    const page = await openHub({ seeded: false, viewport: { width: 680, height: 620 } });
    await page.locator(".toolbar").getByRole("button", { name: "新增" }).click();
    await page.getByRole("region", { name: "添加话术" }).waitFor();
    await nextFrames(page);
    expect(await textOf(page.locator(".status-bar"))).toBe("0 条");
    expect(await withinScroller(page, ".native-row.editing", ".list-frame > .native-list")).toBe(
      true,
    );
    expect(await coveredAt(page, ".status-bar")).toEqual({ onScreen: true, under: [] });
  });
});
