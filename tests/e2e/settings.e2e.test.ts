// The settings dialog over the built page with a recording stand-in for the desktop bridge (or
// none, as in a plain browser), and the dialog's slots on a test page with stand-in blocks.
import { beforeAll, describe, expect, it } from "vitest";
import { settingsCards } from "../../page/settings/layout";
import { buildVault } from "../../page/vault/document";
import type { VaultItem } from "../../page/vault/types";
import { sampleItems } from "../fixtures/sample-items";
import { desktopStubScript, FRAME_MEMBERS, type StubbedWindow } from "./desktopStub";
import { nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";

const e2e = useBrowser();

let seed: Seed;

/** The settings dialog's own chunk, those of the feature blocks it holds and its warm-up. */
const SETTINGS_CHUNKS = [
  "SettingsDialog",
  "settingsFontWarmup",
  "CompressionSettings",
  "AutoBackupSettings",
  "AiSettingsPanel",
  "AccountPasswordSettings",
  "SharedLibrarySettings",
];

/** 32 never-copied phrases in a folder of their own, so the usage panel has more than 30. */
const fillers: VaultItem[] = Array.from({ length: 32 }, (_, index) => ({
  id: "filler-" + index,
  kind: "snippet",
  label: "填充 " + index,
  secret: "Filler " + index,
  folder: "我的目录",
  createdAt: 1_000 + index,
}));

beforeAll(async () => {
  const data = buildVault(
    [...sampleItems, ...fillers],
    { secret: [], snippet: ["我的目录", "空目录", "第二个"] },
    1,
  );
  seed = await sealSeed(data);
});

interface StubOptions {
  platform?: string;
}

/** Records every call; the launch-at-login answer waits until the test releases it. */
const stubDesktop = (options: StubOptions) =>
  desktopStubScript({
    platform: options.platform ?? "win32",
    buildTime: "2026-12-15T08:30:00.000Z",
    holdLaunchAnswer: true,
    members: [
      ...FRAME_MEMBERS,
      "getVersion",
      "getBuildTime",
      "getLaunchAtLogin",
      "setLaunchAtLogin",
      "openDataFolder",
    ],
  });

interface AppOptions extends OpenOptions {
  stub?: StubOptions | false;
}

async function openSettings(options: AppOptions = {}): Promise<Page> {
  const { stub = {}, initScript = [], ...rest } = options;
  const scripts: NonNullable<OpenOptions["initScript"]> = [seedScript(seed)];
  if (stub !== false) scripts.push(stubDesktop(stub));
  scripts.push(...[initScript].flat());
  const { page } = await e2e.openApp({ reducedMotion: "reduce", ...rest, initScript: scripts });
  page.setDefaultTimeout(5_000);
  await page.locator(".app-shell").waitFor();
  await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
  await dialog(page).waitFor();
  await nextFrames(page);
  return page;
}

const callsNamed = async (page: Page, name: string) =>
  (await page.evaluate(() => (window as unknown as StubbedWindow).__calls.slice())).filter(
    (call) => call[0] === name,
  );
const setStub = (page: Page, values: Record<string, boolean>) =>
  page.evaluate(
    (entries) => Object.assign((window as unknown as StubbedWindow).__stub, entries),
    values,
  );
const dialog = (page: Page) => page.getByRole("dialog", { name: "设置" });
const tab = (page: Page, name: string) => page.getByRole("tab", { name, exact: true });
const card = (page: Page, id: string) => page.locator(`[data-settings-card="${id}"]`);
const rowOf = (page: Page, title: string) =>
  page.locator(".settings-row").filter({ has: page.locator("strong", { hasText: title }) });
const title = (page: Page) => page.locator(".settings-title").innerText();
const toastText = (page: Page) =>
  page.evaluate(() => document.querySelector(".toast-host .toast-text")?.textContent ?? "");
/** Ids of the cards on screen and the titles of their rows that show. */
const onScreen = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>("[data-settings-card]")]
      .filter((element) => !element.hidden)
      .map((element) => [
        element.dataset.settingsCard,
        [...element.querySelectorAll<HTMLElement>("[data-settings-row]")]
          .filter((row) => !row.hasAttribute("data-search-miss"))
          .map((row) => (row.querySelector("strong") ?? row).textContent),
      ]),
  );

/** A copy of the settings dialog put in the document, as seen when it was put there. */
interface SettingsCopy {
  cards: number;
  /** Inside a host that is inert, hidden from assistive tools and not drawn. */
  unseen: boolean;
}

// Runs in the page before its scripts: records every settings dialog the document takes.
function watchSettingsCopies() {
  const copies: SettingsCopy[] = [];
  const seen = new WeakSet<Element>();
  (window as unknown as { __settingsCopies: SettingsCopy[] }).__settingsCopies = copies;
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue;
        const copy = node.matches(".settings-dialog")
          ? node
          : node.querySelector(".settings-dialog");
        if (!copy || seen.has(copy)) continue;
        seen.add(copy);
        // The copy may be out again by now: the host's own attributes tell how it was hidden.
        const host = copy.closest<HTMLElement>("[inert]");
        copies.push({
          cards: copy.querySelectorAll("[data-settings-card]").length,
          unseen:
            host !== null &&
            host.getAttribute("aria-hidden") === "true" &&
            host.style.visibility === "hidden",
        });
      }
  }).observe(document, { childList: true, subtree: true });
}
const settingsCopies = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as { __settingsCopies: SettingsCopy[] }).__settingsCopies.slice(),
  );

describe("settings dialog in the app", () => {
  it("has its chunks fetched once the window is up, before the first press, none on it", async () => {
    const scripts: string[] = [];
    const { page } = await e2e.openApp({
      reducedMotion: "reduce",
      initScript: [seedScript(seed), stubDesktop({})],
      prepare: async (context) =>
        context.on("request", (request) => {
          const name = new URL(request.url()).pathname.split("/").pop() ?? "";
          if (name.endsWith(".js")) scripts.push(name.replace(/-[\w-]{8}\.js$/, ""));
        }),
    });
    await page.locator(".app-shell").waitFor();
    // No press yet: the window's quiet moment brings the dialog and every block it holds, and
    // the search's pinyin worker with its own copy of the dictionary, which come when they come.
    await expect.poll(() => scripts).toEqual(expect.arrayContaining(SETTINGS_CHUNKS));
    await expect
      .poll(() => scripts.filter((name) => name === "pinyinConverter"), { timeout: 10_000 })
      .toHaveLength(2);
    const before = scripts.length;
    await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
    // The dialog shows once every block it holds has drawn.
    await dialog(page).waitFor();
    await card(page, "set-ai").waitFor({ state: "attached" });
    await nextFrames(page);
    expect(scripts.slice(before)).toEqual([]);
  });

  it("is laid out once ahead, out of sight, with every card and none of its effects", async () => {
    const { page } = await e2e.openApp({
      reducedMotion: "reduce",
      initScript: [seedScript(seed), stubDesktop({}), watchSettingsCopies],
    });
    await page.locator(".app-shell").waitFor();
    await expect.poll(() => settingsCopies(page), { timeout: 10_000 }).toHaveLength(1);
    expect(await settingsCopies(page)).toEqual([{ cards: settingsCards.length, unseen: true }]);
    // Nothing of it stays, and the dialog's own effects (it asks for launch at login) never ran.
    expect(await page.locator(".settings-dialog").count()).toBe(0);
    expect(await page.locator("[inert][aria-hidden=true]").count()).toBe(0);
    expect(await callsNamed(page, "getLaunchAtLogin")).toEqual([]);

    await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
    await dialog(page).waitFor();
    await expect.poll(() => callsNamed(page, "getLaunchAtLogin")).toHaveLength(1);
    await expect
      .poll(() => dialog(page).locator("[data-settings-card]").count())
      .toBe(settingsCards.length);
    expect((await settingsCopies(page)).slice(1)).toEqual([
      { cards: expect.any(Number), unseen: false },
    ]);
  });

  it("finds cards out of sight for a search typed before they are drawn", async () => {
    const { page } = await e2e.openApp({
      reducedMotion: "reduce",
      initScript: [seedScript(seed), stubDesktop({})],
    });
    await page.locator(".app-shell").waitFor();
    // Opened and closed once, so the dialog's chunks are in and the press draws at once.
    await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
    await dialog(page).waitFor();
    await page.getByRole("button", { name: "关闭设置" }).click();
    await dialog(page).waitFor({ state: "detached" });
    const cardsAtTyping = await page.evaluate(async () => {
      const entry = [...document.querySelectorAll<HTMLElement>(".sidebar .nav-item")].find((item) =>
        item.textContent?.includes("设置"),
      );
      entry?.click();
      // React draws the press in a microtask; the cards out of sight wait for a task of their own,
      // so this types into a dialog that holds the look tab's card alone.
      await Promise.resolve();
      const drawn = document.querySelectorAll("[data-settings-card]").length;
      const box = document.querySelector<HTMLInputElement>(".settings-search");
      if (!box) return -1;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(box, "托盘");
      box.dispatchEvent(new Event("input", { bubbles: true }));
      return drawn;
    });
    expect(cardsAtTyping).toBe(1);
    // Launch at login is not answered yet, so its row is not there.
    expect(await onScreen(page)).toEqual([
      ["set-window", ["迷你窗口复制后", "点击窗口关闭按钮时"]],
    ]);
  });

  it("opens from the sidebar on the look tab, with focus on close, and searches", async () => {
    const page = await openSettings();
    await expect(title(page)).resolves.toBe("外观");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "关闭设置",
    );
    expect(
      await page.locator(".sidebar .nav-item", { hasText: "设置" }).getAttribute("class"),
    ).toContain("active");
    await page.evaluate(() => (window as unknown as StubbedWindow).__answerLaunch());
    await rowOf(page, "开机自动启动").waitFor({ state: "attached" });

    const box = page.getByRole("searchbox", { name: "搜索设置" });
    await box.fill("托盘");
    await expect(title(page)).resolves.toBe("搜索结果");
    expect(await onScreen(page)).toEqual([
      ["set-window", ["迷你窗口复制后", "开机自动启动", "点击窗口关闭按钮时"]],
    ]);
    expect(await page.locator("#set-window").isVisible()).toBe(true);

    await box.fill(" 数据 ");
    const shown = new Map((await onScreen(page)).map(([id, rows]) => [id, rows]));
    const dataRows = await card(page, "set-data").locator("[data-settings-row]").count();
    expect(shown.get("set-data")).toHaveLength(dataRows);

    await box.fill("没有这种设置");
    expect(await onScreen(page)).toEqual([]);
    await expect(page.locator(".settings-empty").innerText()).resolves.toBe(
      "没有找到「没有这种设置」相关的设置",
    );
    await box.fill("");
    expect((await onScreen(page)).map(([id]) => id)).toEqual(["set-look"]);
    expect(await page.locator("[data-search-miss]").count()).toBe(0);
  });

  it("moves between tabs with the arrow keys, wrapping round", async () => {
    const page = await openSettings();
    await tab(page, "外观").focus();
    await page.keyboard.press("ArrowUp");
    await expect(title(page)).resolves.toBe("关于");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("关于");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await expect(title(page)).resolves.toBe("目录");
    expect(await tab(page, "目录").getAttribute("tabindex")).toBe("0");
    expect(await tab(page, "外观").getAttribute("tabindex")).toBe("-1");
    expect(await page.getByRole("tab").allInnerTexts()).toEqual([
      "外观",
      "目录",
      "数据",
      "使用排行",
      "窗口",
      "AI",
      "关于",
    ]);
  });

  it("holds the landed features' blocks: compression, shared phrases, AI and the full backup", async () => {
    const page = await openSettings();
    const box = page.getByRole("searchbox", { name: "搜索设置" });
    await box.fill("图片压缩");
    await expect
      .poll(() => onScreen(page).then((cards) => cards.map(([id]) => id)))
      .toContain("set-compress");
    await box.fill("共享话术");
    await expect
      .poll(() => onScreen(page).then((cards) => cards.map(([id]) => id)))
      .toContain("set-shared");
    await box.fill("");
    await tab(page, "AI").click();
    await expect(card(page, "set-ai").isVisible()).resolves.toBe(true);
    await tab(page, "数据").click();
    await rowOf(page, "完整备份").getByRole("button").first().click();
    await page.locator(".backup-backdrop").waitFor();
    expect(await dialog(page).count()).toBe(1);
  });

  it("searches the rows of the compression, shared-phrase and AI blocks one by one", async () => {
    const page = await openSettings();
    await tab(page, "数据").click();
    await page.locator(".compression-count").waitFor();
    await page.locator(".settings-shared-library").waitFor();
    await tab(page, "AI").click();
    await page.locator(".ai-settings-status").waitFor();
    const rowsOf = async (id: string) =>
      (await onScreen(page)).find(([shown]) => shown === id)?.[1] ?? [];
    const box = page.getByRole("searchbox", { name: "搜索设置" });

    await box.fill("更换");
    expect(await rowsOf("set-compress")).toEqual(["压缩服务密钥"]);
    await box.fill("导出为公司话术库文件");
    const shared = await rowsOf("set-shared");
    expect(shared).toHaveLength(1);
    expect(shared[0]).toContain("导出为公司话术库文件");
    await box.fill("获取模型");
    const ai = await rowsOf("set-ai");
    expect(ai).toHaveLength(1);
    expect(ai[0]).toContain("获取模型");
  });

  it.each([
    ["a language model without create", "globalThis.LanguageModel = {};", "还没有设置接口"],
    [
      "a language model with create",
      "globalThis.LanguageModel = { create: async () => ({}) };",
      "已检测到系统自带的本机 AI",
    ],
  ])("names the on-device model in the AI block only for %s", async (_what, script, status) => {
    const page = await openSettings({ initScript: { content: script } });
    await tab(page, "AI").click();
    await expect.poll(() => page.locator(".ai-settings-status").textContent()).toContain(status);
  });

  it("sends each choice to the bridge and keeps it across a reload", async () => {
    const page = await openSettings();
    await page.getByRole("radio", { name: "深色" }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    expect((await callsNamed(page, "setTheme")).at(-1)).toEqual(["setTheme", "dark"]);

    await tab(page, "窗口").click();
    await page.getByRole("radio", { name: "总是收起" }).click();
    await page.getByRole("radio", { name: "缩到任务栏" }).click();
    expect((await callsNamed(page, "setMiniHidePolicy")).at(-1)).toEqual([
      "setMiniHidePolicy",
      "always",
    ]);
    expect((await callsNamed(page, "setCloseBehavior")).at(-1)).toEqual([
      "setCloseBehavior",
      "taskbar",
    ]);
    await expect(rowOf(page, "点击窗口关闭按钮时").innerText()).resolves.toContain(
      "窗口缩到任务栏，点任务栏上的图标就能再打开",
    );

    await tab(page, "数据").click();
    await page.getByRole("radio", { name: "30 天" }).click();

    await page.reload();
    await page.locator(".app-shell").waitFor();
    expect(await callsNamed(page, "setTheme")).toEqual([["setTheme", "dark"]]);
    expect(await callsNamed(page, "setMiniHidePolicy")).toEqual([["setMiniHidePolicy", "always"]]);
    expect(await callsNamed(page, "setCloseBehavior")).toEqual([["setCloseBehavior", "taskbar"]]);
    await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
    await tab(page, "数据").click();
    expect(await page.getByRole("radio", { name: "30 天" }).getAttribute("aria-checked")).toBe(
      "true",
    );
  });

  it("shows launch at login once answered and keeps it on a failed change", async () => {
    const page = await openSettings();
    await tab(page, "窗口").click();
    expect(await rowOf(page, "开机自动启动").count()).toBe(0);
    await page.evaluate(() => (window as unknown as StubbedWindow).__answerLaunch());
    const on = page.getByRole("radio", { name: "开", exact: true });
    await on.click();
    await expect.poll(() => on.getAttribute("aria-checked")).toBe("true");
    await setStub(page, { setFails: true });
    await page.getByRole("radio", { name: "关", exact: true }).click();
    await expect.poll(() => callsNamed(page, "setLaunchAtLogin")).toHaveLength(2);
    await nextFrames(page);
    expect(await on.getAttribute("aria-checked")).toBe("true");
  });

  it("offers the taskbar only on win32 and the desktop rows only with a bridge", async () => {
    const linux = await openSettings({ stub: { platform: "linux" } });
    await tab(linux, "窗口").click();
    expect(await linux.getByRole("radio").allInnerTexts()).toEqual(
      expect.not.arrayContaining(["缩到任务栏"]),
    );
    expect(await linux.getByRole("radio", { name: "收到托盘" }).count()).toBe(1);

    const browser = await openSettings({ stub: false });
    await tab(browser, "窗口").click();
    expect(await rowOf(browser, "点击窗口关闭按钮时").count()).toBe(0);
    await expect(rowOf(browser, "迷你窗口复制后").innerText()).resolves.toContain("仅桌面版生效");
    await tab(browser, "数据").click();
    await expect(rowOf(browser, "数据位置").innerText()).resolves.toContain("浏览器版保存在");
    expect(await rowOf(browser, "数据位置").getByRole("button").count()).toBe(0);
    await tab(browser, "关于").click();
    await expect(rowOf(browser, "Quillett").first().innerText()).resolves.toContain("开发版本");
  });

  it("opens the data folder and says so when it cannot", async () => {
    const page = await openSettings();
    await tab(page, "数据").click();
    await page.getByRole("button", { name: "打开文件夹" }).click();
    expect(await callsNamed(page, "openDataFolder")).toHaveLength(1);
    await setStub(page, { folderFails: true });
    await page.getByRole("button", { name: "打开文件夹" }).click();
    await expect.poll(() => toastText(page)).toBe("无法打开数据文件夹");
  });

  it("closes before the snippet backup export opens, with no export time yet", async () => {
    const page = await openSettings();
    await tab(page, "数据").click();
    const exportRow = rowOf(page, "导出话术备份");
    await expect(exportRow.innerText()).resolves.toContain(
      "用独立密码加密，不含图片 · 还没有导出过",
    );
    await exportRow.getByRole("button", { name: "导出…" }).click();
    expect(await dialog(page).count()).toBe(0);
    await page.getByRole("dialog", { name: "导出话术备份" }).waitFor();
  });

  it("about: version, counts and build time", async () => {
    const page = await openSettings();
    await tab(page, "关于").click();
    await expect(rowOf(page, "Quillett v1.67.0").innerText()).resolves.toMatch(
      /\d+ 条内容 · 回收站 \d+ 条 · 数据仅保存在本机/,
    );
    await expect(rowOf(page, "更新时间").innerText()).resolves.toMatch(/2026-12-1[56] \d\d:30/);
  });

  it("layers Escape: rename field, then the dialog; home shortcuts stay off while open", async () => {
    const page = await openSettings();
    await page.evaluate(() => (window as unknown as StubbedWindow).__fire("focus-search"));
    await nextFrames(page);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "关闭设置",
    );

    await tab(page, "目录").click();
    await page.getByRole("button", { name: /话术目录/ }).click();
    await page
      .locator(".settings-folder", { hasText: "空目录" })
      .getByRole("button", { name: "改名" })
      .click();
    const field = page.getByRole("textbox", { name: "重命名 空目录" });
    await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press("Escape");
    expect(await field.count()).toBe(0);
    expect(await dialog(page).count()).toBe(1);
    await page.keyboard.press("Escape");
    expect(await dialog(page).count()).toBe(0);
    // The page's own Escape did not see the key the dialog took.
    expect(await page.locator(".native-search input").inputValue()).toBe("");
  });
});

describe("test content", () => {
  it("puts the samples in once, previews the clear and takes them out", async () => {
    const page = await openSettings();
    await tab(page, "数据").click();
    const importRow = rowOf(page, "导入测试内容");
    await importRow.getByRole("button", { name: "导入" }).click();
    await expect.poll(() => toastText(page)).toBe("已放入测试内容：话术 34 条");
    await importRow.getByRole("button", { name: "导入" }).click();
    await expect.poll(() => toastText(page)).toBe("测试内容都在，没有缺的");

    const clearRow = rowOf(page, "清除测试内容");
    await clearRow.getByRole("button", { name: "清除…" }).click();
    await expect(clearRow.locator(".settings-preview").innerText()).resolves.toBe(
      "将清除：话术 34 条",
    );
    await clearRow.getByRole("button", { name: "取消" }).click();
    expect(await clearRow.locator(".settings-preview").count()).toBe(0);
    await clearRow.getByRole("button", { name: "清除…" }).click();
    await clearRow.getByRole("button", { name: "确认清除" }).click();
    await expect.poll(() => toastText(page)).toBe("已清除 34 条测试内容");
    await clearRow.getByRole("button", { name: "清除…" }).click();
    await expect(clearRow.locator(".settings-preview").innerText()).resolves.toBe(
      "现在没有可清除的测试内容",
    );
    expect(await clearRow.getByRole("button", { name: "确认清除" }).count()).toBe(0);
  });
});

describe("folder manager", () => {
  const folderRow = (page: Page, name: string) =>
    page.locator(".settings-folder").filter({
      has: page.locator(".settings-folder-name", { hasText: new RegExp("^" + name + "$") }),
    });
  const names = (page: Page) => page.locator(".settings-folder-name").allInnerTexts();
  const errorLine = (page: Page) => page.locator(".settings-folder-error");

  async function openManager(): Promise<Page> {
    const page = await openSettings();
    await tab(page, "目录").click();
    await page.getByRole("button", { name: /话术目录/ }).click();
    return page;
  }

  it("adds, renames, recolours and deletes folders, with the errors in the line", async () => {
    const page = await openManager();
    await page.getByRole("button", { name: "新建目录" }).click();
    const input = page.getByRole("textbox", { name: "新建话术目录" });
    await input.fill("空目录");
    await page.getByRole("button", { name: "创建" }).click();
    await expect(errorLine(page).innerText()).resolves.toBe("已有同名目录");
    await input.fill("新来的");
    await page.getByRole("button", { name: "创建" }).click();
    await expect.poll(() => names(page)).toContain("新来的");
    expect(await input.count()).toBe(0);

    await folderRow(page, "新来的").getByRole("button", { name: "改名" }).click();
    await page.getByRole("textbox", { name: "重命名 新来的" }).fill("改过的");
    await page.getByRole("button", { name: "保存" }).click();
    await expect.poll(() => names(page)).toContain("改过的");

    await folderRow(page, "改过的").getByRole("button", { name: "修改颜色 改过的" }).click();
    await page.getByRole("button", { name: "#62C483" }).click();
    await expect
      .poll(() =>
        folderRow(page, "改过的")
          .locator(".settings-folder-dot")
          .evaluate((el) => getComputedStyle(el).backgroundColor),
      )
      .toBe("rgb(98, 196, 131)");

    await folderRow(page, "我的目录").getByRole("button", { name: "删除" }).click();
    await folderRow(page, "我的目录").getByRole("button", { name: "确认删除" }).click();
    await expect(errorLine(page).innerText()).resolves.toBe("目录里还有 32 条话术，请先移走再删除");
    await folderRow(page, "改过的").getByRole("button", { name: "删除" }).click();
    expect(await errorLine(page).count()).toBe(0);
    await folderRow(page, "改过的").getByRole("button", { name: "确认删除" }).click();
    await expect.poll(() => names(page)).not.toContain("改过的");

    const stage = folderRow(page, "询盘接待");
    await expect(stage.locator(".settings-folder-fixed").getAttribute("title")).resolves.toBe(
      "标准话术目录不能改名或删除",
    );
    expect(await stage.getByRole("button", { name: "改名" }).count()).toBe(0);
  }, 90_000);

  it("reorders by ↑↓ and by dragging within the group", async () => {
    const page = await openManager();
    const order = async () =>
      (await names(page)).filter((name) => ["我的目录", "空目录", "第二个"].includes(name));
    expect(await order()).toEqual(["我的目录", "空目录", "第二个"]);
    await folderRow(page, "第二个").getByRole("button", { name: "上移 第二个" }).click();
    await expect.poll(order).toEqual(["我的目录", "第二个", "空目录"]);
    expect(
      await folderRow(page, "空目录").getByRole("button", { name: "下移 空目录" }).isDisabled(),
    ).toBe(true);

    const grip = folderRow(page, "空目录").getByRole("button", { name: "拖动排序 空目录" });
    const target = await folderRow(page, "我的目录").boundingBox();
    const from = await grip.boundingBox();
    await page.mouse.move(from!.x + from!.width / 2, from!.y + from!.height / 2);
    await page.mouse.down();
    await page.mouse.move(from!.x + 4, target!.y + target!.height / 2, { steps: 8 });
    await page.mouse.up();
    await expect.poll(order).toEqual(["空目录", "我的目录", "第二个"]);
  });
});

describe("picture folders in the folder manager", () => {
  const group = (page: Page) =>
    page.locator(".settings-folder-group").filter({
      has: page.getByRole("button", { name: "新建目录" }),
    });
  const folderRow = (page: Page, name: string) =>
    page.locator(".settings-folder").filter({
      has: page.locator(".settings-folder-name", { hasText: new RegExp("^" + name + "$") }),
    });
  const names = (page: Page) => group(page).locator(".settings-folder-name").allInnerTexts();
  const galleryFolders = (page: Page) =>
    page.locator(".sidebar .directory-row:not(.fixed) .directory-name").allInnerTexts();

  async function openPictureFolders(page: Page) {
    await tab(page, "目录").click();
    await page.getByRole("button", { name: /图片目录/ }).click();
  }

  async function addFolder(page: Page, name: string) {
    await group(page).getByRole("button", { name: "新建目录" }).click();
    await page.getByRole("textbox", { name: "新建图片目录" }).fill(name);
    await page.getByRole("button", { name: "创建" }).click();
  }

  it("creates, orders, renames, recolours and deletes picture folders the gallery shows", async () => {
    const page = await openSettings();
    await openPictureFolders(page);
    await expect(
      page.locator(".settings-folder-manager .settings-note").innerText(),
    ).resolves.toContain("图片目录删除后，里面的图片会移到未分类。");
    await addFolder(page, "截图");
    await expect.poll(() => names(page)).toEqual(["截图"]);
    await addFolder(page, "截图");
    await expect(page.locator(".settings-folder-error").innerText()).resolves.toBe("目录名已存在");
    await page.getByRole("textbox", { name: "新建图片目录" }).fill("票据");
    await page.getByRole("button", { name: "创建" }).click();
    await expect.poll(() => names(page)).toEqual(["截图", "票据"]);
    // No automatic colour for pictures, and the name limit is the library's.
    await folderRow(page, "票据").getByRole("button", { name: "修改颜色 票据" }).click();
    expect(await page.getByRole("button", { name: "自动" }).count()).toBe(0);
    await page.getByRole("button", { name: "#62C483" }).click();
    await folderRow(page, "票据").getByRole("button", { name: "上移 票据" }).click();
    await expect.poll(() => names(page)).toEqual(["票据", "截图"]);
    await folderRow(page, "截图").getByRole("button", { name: "改名" }).click();
    const rename = page.getByRole("textbox", { name: "重命名 截图" });
    expect(await rename.getAttribute("maxlength")).toBe("20");
    await rename.fill("聊天截图");
    await page.getByRole("button", { name: "保存" }).click();
    await expect.poll(() => names(page)).toEqual(["票据", "聊天截图"]);

    await page.getByRole("button", { name: "关闭设置" }).click();
    await page.locator(".kind-switch button", { hasText: "图片" }).click();
    await expect.poll(() => galleryFolders(page)).toEqual(["票据", "聊天截图"]);
    await expect(
      page
        .locator(".sidebar .directory-button", { hasText: "票据" })
        .locator(".directory-color-marker")
        .evaluate((el) => getComputedStyle(el).getPropertyValue("--folder-color")),
    ).resolves.toBe("#62C483");

    // A picture in a folder: counted in the manager, unfiled once the folder goes.
    await page.locator(".sidebar .directory-button", { hasText: "票据" }).click();
    await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(8, 8);
      canvas.getContext("2d")!.fillRect(0, 0, 8, 8);
      const blob = await canvas.convertToBlob({ type: "image/png" });
      const data = new DataTransfer();
      data.items.add(new File([blob], "receipt.png", { type: "image/png" }));
      const input = document.querySelector<HTMLInputElement>("input[data-image-picker]")!;
      input.files = data.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await page.locator(".image-gallery .image-tile").waitFor();
    await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
    await openPictureFolders(page);
    await expect(folderRow(page, "票据").locator(".count").innerText()).resolves.toBe("1 张");
    await folderRow(page, "票据").getByRole("button", { name: "删除" }).click();
    await folderRow(page, "票据")
      .getByRole("button", { name: "确认删除（1 张移到未分类）" })
      .click();
    await expect.poll(() => names(page)).toEqual(["聊天截图"]);
    await page.getByRole("button", { name: "关闭设置" }).click();
    await expect.poll(() => galleryFolders(page)).toEqual(["聊天截图"]);
  }, 90_000);
});

describe("usage panel", () => {
  it("lists at most 30 rows per block and says how many more; a row shows the item", async () => {
    const page = await openSettings();
    await tab(page, "使用排行").click();
    const never = page.locator('[data-usage-block="never"]');
    const count = Number(
      (await never.locator(".usage-block-count").innerText()).replace(" 条", ""),
    );
    expect(count).toBeGreaterThan(30);
    expect(await never.locator(".usage-row").count()).toBe(30);
    await expect(never.locator(".usage-more").innerText()).resolves.toBe(
      "还有 " + (count - 30) + " 条没有列出",
    );
    await never.locator(".usage-row", { hasText: "填充 31" }).click();
    expect(await dialog(page).count()).toBe(0);
    expect(await page.locator(".native-search input").inputValue()).toBe("填充 31");
  });
});

describe("slots", () => {
  it("finds a stand-in block by search and leaves Escape to its marked field and dialogs", async () => {
    const { page, errors } = await e2e.openTestPage("settings", { reducedMotion: "reduce" });
    page.setDefaultTimeout(5_000);
    await dialog(page).waitFor();
    const box = page.getByRole("searchbox", { name: "搜索设置" });
    await box.fill("压缩替身");
    expect(await onScreen(page)).toEqual([["set-compress", ["压缩替身行"]]]);
    await box.fill("");
    expect(await page.getByRole("tab").allInnerTexts()).toContain("AI");

    await tab(page, "数据").click();
    await page.getByRole("textbox", { name: "替身输入" }).focus();
    await page.keyboard.press("Escape");
    expect(await dialog(page).count()).toBe(1);

    await page.getByRole("button", { name: "导出…" }).click();
    await page.getByRole("dialog", { name: "完整备份替身" }).waitFor();
    await page.keyboard.press("Escape");
    expect(await dialog(page).count()).toBe(1);
    await page.getByRole("button", { name: "关闭替身" }).click();

    // A recovery code on screen: closing asks first; Escape closes only the question.
    await page.getByRole("button", { name: "显示恢复码" }).click();
    await page.getByRole("button", { name: "关闭设置" }).click();
    const confirm = page.getByRole("alertdialog", { name: "恢复码还没保存，确定关闭吗？" });
    await confirm.waitFor();
    await page.keyboard.press("Escape");
    expect(await confirm.count()).toBe(0);
    expect(await dialog(page).count()).toBe(1);
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "仍然关闭" }).dispatchEvent("click");
    await page.locator("#closed").waitFor();
    expect(errors).toEqual([]);
  });

  it.each([
    ["数据", "重新加载", "reload"],
    ["窗口", "切换到迷你", "mini"],
    ["使用排行", "用过的话术", "show 用过的话术"],
  ])(
    "asks before the %s tab's %s closes the dialog over a recovery code",
    async (tabName, action, done) => {
      const { page, errors } = await e2e.openTestPage("settings", { reducedMotion: "reduce" });
      page.setDefaultTimeout(5_000);
      const log = () =>
        page.evaluate(() => (window as unknown as { settingsLog: string[] }).settingsLog);
      await tab(page, "数据").click();
      await page.getByRole("button", { name: "显示恢复码" }).click();
      await tab(page, tabName).click();
      const confirm = page.getByRole("alertdialog", { name: "恢复码还没保存，确定关闭吗？" });

      await page.getByRole("button", { name: action, exact: true }).click();
      await confirm.waitFor();
      expect(await log()).toEqual([]);
      await page.getByRole("button", { name: "回去保存" }).dispatchEvent("click");
      expect(await confirm.count()).toBe(0);
      expect(await dialog(page).count()).toBe(1);
      expect(await log()).toEqual([]);

      await page.getByRole("button", { name: action, exact: true }).click();
      await page.getByRole("button", { name: "仍然关闭" }).dispatchEvent("click");
      await page.locator("#closed").waitFor();
      expect(await log()).toEqual(["close", done]);
      expect(errors).toEqual([]);
    },
  );
});

describe("a dialog over the settings", () => {
  const day = "quillet-auto-2026-12-05.json";

  it("dims everything beneath it: tabs, header, the panel and the window behind", async () => {
    const page = await openSettings({
      initScript: {
        content: `localStorage.setItem("quillet.web-backups.v1", ${JSON.stringify(JSON.stringify({ [day]: "{}" }))});`,
      },
    });
    await tab(page, "数据").click();
    await rowOf(page, "从自动备份恢复").getByRole("button", { name: "选择…" }).click();
    await page.getByRole("dialog", { name: "从自动备份恢复" }).waitFor();
    // What lies on top at the centre of each part the user could still mistake for live.
    const uncovered = await page.evaluate(() =>
      [
        ".settings-tabs [role=tab]",
        ".settings-header .settings-title",
        ".settings-close",
        ".settings-panel",
        ".sidebar .nav-item",
      ].filter((selector) => {
        const box = document.querySelector(selector)!.getBoundingClientRect();
        const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return !top?.closest(".backup-backdrop");
      }),
    );
    expect(uncovered).toEqual([]);
  });
});
