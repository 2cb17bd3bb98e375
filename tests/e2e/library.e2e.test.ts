// The company library and the update banner over the built page: a recording stand-in for the
// desktop bridge whose answers the test sets in session storage (so they can change between
// reloads), or no bridge at all for the plain browser's own fetch.
import { beforeAll, describe, expect, it } from "vitest";
import type { QuilletUpdateCheck } from "../../page/bridge/desktop";
import { parseEnvelope } from "../../page/crypto/envelope";
import { decryptVault } from "../../page/vault/vaultEnvelope";
import { libraryContent } from "../../page/library/content";
import { libraryHash } from "../../page/library/hash";
import { mergeLibrary } from "../../page/library/merge";
import { parseLibrary } from "../../page/library/parse";
import { buildVault } from "../../page/vault/document";
import type { VaultData, VaultItem } from "../../page/vault/types";
import { sampleItems } from "../fixtures/sample-items";
import {
  firstVersion,
  fourthVersion,
  libraryText,
  markupLabel,
  secondVersion,
  thirdVersion,
} from "../fixtures/library/versions";
import {
  desktopStubScript,
  FRAME_MEMBERS,
  setStubAnswers,
  type DesktopMember,
  type StubAnswers,
  type StubbedWindow,
} from "./desktopStub";
import { nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";

const e2e = useBrowser();
/** Loads and reloads of the whole page under a busy machine take a while. */
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });
const SLOW = { timeout: 60_000 };

let seed: Seed;

function merged(items: VaultItem[], version: typeof firstVersion, seen: string[], now: number) {
  const { items: company, skipped } = parseLibrary(libraryText(version));
  let counter = 0;
  return mergeLibrary(items, company, skipped, {
    now,
    seen,
    createId: () => "taken-" + ++counter + "-" + now,
  });
}

beforeAll(async () => {
  // Take the first version over, edit two of its phrases, then sync the second version: two
  // phrases kept aside, one retired.
  const first = merged(sampleItems, firstVersion, [], 1_000);
  const edited = first.items.map((item) =>
    item.shared?.id === "co-hello"
      ? { ...item, secret: "My own hello." }
      : item.shared?.id === "co-follow"
        ? { ...item, secret: "My own follow-up." }
        : item,
  );
  const second = merged(edited, secondVersion, first.seen, 2_000);
  expect(second.summary).toMatchObject({ keptMine: 2, retired: 1, added: 0 });
  const data = buildVault(second.items, undefined, 1, undefined, second.seen);
  seed = await sealSeed(data);
});

const stubMembers = [
  ...FRAME_MEMBERS,
  "getVersion",
  "getBuildTime",
  "getLaunchAtLogin",
  "fetchSharedLibrary",
  "checkUpdate",
  "openUpdate",
] as const satisfies readonly DesktopMember[];

/** Collects each toast text as it appears, in `__toasts`. */
function watchToasts() {
  const toasts: string[] = [];
  let showing = "";
  new MutationObserver(() => {
    const text = document.querySelector(".toast-host .toast-text")?.textContent ?? "";
    if (text !== showing && text !== "") toasts.push(text);
    showing = text;
  }).observe(document, { subtree: true, childList: true, characterData: true });
  Object.assign(window, { __toasts: toasts });
}

interface AppOptions extends OpenOptions {
  /** The stand-in's first answers, or false for a plain browser. */
  stub?: StubAnswers | false;
  storage?: Record<string, string>;
}

async function openLibraryApp(options: AppOptions = {}): Promise<Page> {
  const { stub = {}, storage = {}, ...rest } = options;
  const scripts: NonNullable<OpenOptions["initScript"]> = [seedScript(seed, storage)];
  if (stub !== false) {
    scripts.push(desktopStubScript({ platform: "win32", members: stubMembers, answers: stub }));
    scripts.push({ content: `(${watchToasts.toString()})();` });
  }
  const { page } = await e2e.openApp({ reducedMotion: "reduce", ...rest, initScript: scripts });
  page.setDefaultTimeout(5_000);
  await page.locator(".app-shell").waitFor();
  await page.locator(".native-row").first().waitFor();
  return page;
}

const callsNamed = async (page: Page, name: string) =>
  (await page.evaluate(() => (window as unknown as StubbedWindow).__calls.slice())).filter(
    (call) => call[0] === name,
  );
const toasts = (page: Page) =>
  page.evaluate(() => (window as unknown as { __toasts: string[] }).__toasts.slice());

/** Each row's title and its company mark. */
const marks = (page: Page) =>
  page
    .locator(".native-row")
    .evaluateAll((rows) =>
      rows.map((row) => [
        row.querySelector(".row-title > span")?.textContent ?? "",
        row.querySelector<HTMLElement>(".row-shared-mark")?.dataset.mark ?? "",
      ]),
    );
const marked = async (page: Page) => (await marks(page)).filter(([, mark]) => mark !== "");

async function storedVault(page: Page): Promise<VaultData> {
  const text = await page.evaluate(() => localStorage.getItem("quillet.vault.v1") ?? "");
  return decryptVault(parseEnvelope(text), seed.deviceKey);
}
const linked = (vault: VaultData, id: string) => vault.items.find((item) => item.shared?.id === id);
const storedSummary = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("quillet.shared-library-last") ?? "null"));

async function openSharedSection(page: Page) {
  await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
  await page.getByRole("tab", { name: "数据", exact: true }).click();
  const section = page.locator(".settings-shared-library");
  await section.getByLabel("公司话术库地址").waitFor();
  await nextFrames(page);
  return {
    section,
    url: section.getByLabel("公司话术库地址"),
    syncButton: section.locator(".settings-row").first().getByRole("button"),
    fileButton: section.getByRole("button", { name: "选公司文件…" }),
    alert: section.getByRole("alert"),
    status: section.locator(".settings-status"),
  };
}

async function chooseFile(page: Page, name: string, text: string) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.getByRole("button", { name: "选公司文件…" }).click(),
  ]);
  await chooser.setFiles({ name, mimeType: "application/json", buffer: Buffer.from(text) });
}

describe("company phrases in the list", SLOW, () => {
  it("marks kept-aside and retired rows; accept and keep write the vault, and a re-sync counts nothing", async () => {
    const page = await openLibraryApp();
    expect(await marked(page)).toEqual(
      expect.arrayContaining([
        ["公司问候", "公司版有更新"],
        ["公司跟进", "公司版有更新"],
        ["公司旧话术", "公司已停用"],
      ]),
    );
    expect(await marked(page)).toHaveLength(3);

    await page.getByRole("button", { name: "展开 公司问候", exact: true }).click();
    const notice = page.getByRole("group", { name: "公司版有更新" });
    await expect(notice.innerText()).resolves.toContain("这条你改过，所以没有自动替换。选一个：");
    expect(await notice.locator(".shared-notice-text").allInnerTexts()).toEqual([
      "My own hello.",
      "Hello, this is the company's new greeting.",
    ]);
    await notice.getByRole("button", { name: "用公司版" }).click();
    await poll(() => marked(page)).toHaveLength(2);

    await page.getByRole("button", { name: "展开 公司跟进", exact: true }).click();
    await page
      .getByRole("group", { name: "公司版有更新" })
      .getByRole("button", { name: "保留我的" })
      .click();
    await poll(() => marked(page)).toEqual([["公司旧话术", "公司已停用"]]);

    await page.getByRole("button", { name: "展开 公司旧话术", exact: true }).click();
    await expect(page.locator(".shared-notice.retired").innerText()).resolves.toContain(
      "公司的话术库里已经没有这条了。你可以继续用，也可以自己删除。",
    );

    const vault = await storedVault(page);
    const accepted = linked(vault, "co-hello")!;
    expect(accepted.secret).toBe("Hello, this is the company's new greeting.");
    expect(accepted.shared).toEqual({
      id: "co-hello",
      baseHash: libraryHash(libraryContent(accepted)),
    });
    const kept = linked(vault, "co-follow")!;
    expect(kept.secret).toBe("My own follow-up.");
    expect(kept.shared?.pending).toBeUndefined();

    // The choices outlive a reload, and the same company version brings nothing back.
    await page.reload();
    await page.locator(".native-row").first().waitFor();
    expect(await marked(page)).toEqual([["公司旧话术", "公司已停用"]]);
    const shared = await openSharedSection(page);
    await chooseFile(page, "company.json", libraryText(secondVersion));
    await expect(shared.status.innerText()).resolves.toMatch(/：已是最新，没有变化$/);
    expect(linked(await storedVault(page), "co-follow")?.secret).toBe("My own follow-up.");
  });

  it("syncs once per load from the stored address, with a toast only when phrases changed", async () => {
    const address = "https://library.example/company.json";
    const page = await openLibraryApp({
      storage: { "quillet.shared-library-url": address },
      stub: { library: { text: libraryText(thirdVersion) } },
    });
    // Only the retired phrase comes back: restored alone is not announced.
    await poll(() => marked(page)).not.toContainEqual(["公司旧话术", "公司已停用"]);
    await poll(() => storedSummary(page).then((s) => s?.restored)).toBe(1);
    await nextFrames(page, 4);
    expect(await toasts(page)).toEqual([]);
    expect(await callsNamed(page, "fetchSharedLibrary")).toEqual([["fetchSharedLibrary", address]]);

    await setStubAnswers(page, { library: { text: libraryText(fourthVersion) } });
    await page.reload();
    await poll(() => toasts(page)).toEqual(["共享话术已同步：新增 1 条"]);
    // A label holding markup is a label: shown as its text, never parsed.
    const row = page.locator(".native-row").filter({ hasText: "Plain text only." });
    expect(await row.locator(".row-title > span").textContent()).toBe(markupLabel);
    expect(await page.locator(".native-list img, .native-list b").count()).toBe(0);
    expect(await page.evaluate(() => "__injected" in window)).toBe(false);

    // Opening the settings or changing the view starts no second sync.
    await openSharedSection(page);
    await page.keyboard.press("Escape");
    expect(await callsNamed(page, "fetchSharedLibrary")).toHaveLength(1);

    // The same version again changes nothing, so nothing is announced.
    const before = (await storedSummary(page)).at;
    await page.reload();
    await poll(() => storedSummary(page).then((s) => s.at)).toBeGreaterThan(before);
    await nextFrames(page, 4);
    expect(await toasts(page)).toEqual([]);
    expect(await callsNamed(page, "fetchSharedLibrary")).toHaveLength(1);
  });

  it("does not sync without a stored address, and a failed automatic sync is silent", async () => {
    const page = await openLibraryApp({ stub: { library: { text: libraryText(fourthVersion) } } });
    await nextFrames(page, 4);
    expect(await callsNamed(page, "fetchSharedLibrary")).toEqual([]);

    await page.evaluate(() =>
      localStorage.setItem("quillet.shared-library-url", "https://library.example/x.json"),
    );
    await setStubAnswers(page, { library: { error: "连接公司话术库超时" } });
    await page.reload();
    await page.locator(".native-row").first().waitFor();
    await poll(() => callsNamed(page, "fetchSharedLibrary")).toHaveLength(1);
    await nextFrames(page, 4);
    expect(await toasts(page)).toEqual([]);
    expect(await marked(page)).toHaveLength(3);
  });
});

describe("the shared phrases section", SLOW, () => {
  it("stores the address trimmed, syncs only with one, says 同步中… and then the status line", async () => {
    const page = await openLibraryApp({
      stub: { library: { text: libraryText(fourthVersion), hold: true } },
    });
    const shared = await openSharedSection(page);
    expect(await shared.url.getAttribute("placeholder")).toBe("还没有地址，先不填也可以");
    expect(await shared.syncButton.innerText()).toBe("立即同步");
    expect(await shared.syncButton.isDisabled()).toBe(true);
    expect(await shared.status.count()).toBe(0);

    await shared.url.fill("   ");
    expect(await shared.syncButton.isDisabled()).toBe(true);
    await shared.url.fill("  https://library.example/company.json  ");
    expect(await page.evaluate(() => localStorage.getItem("quillet.shared-library-url"))).toBe(
      "https://library.example/company.json",
    );
    await shared.syncButton.click();
    await poll(() => shared.syncButton.innerText()).toBe("同步中…");
    expect(await shared.syncButton.isDisabled()).toBe(true);
    expect(await shared.fileButton.isDisabled()).toBe(true);
    expect(await callsNamed(page, "fetchSharedLibrary")).toEqual([
      ["fetchSharedLibrary", "https://library.example/company.json"],
    ]);

    await page.evaluate(() => (window as unknown as StubbedWindow).__release());
    await poll(() => shared.syncButton.innerText()).toBe("立即同步");
    const { at } = await storedSummary(page);
    // Month and day as numbers, a two-digit 24-hour time, worked out here from the page's clock.
    const when = await page.evaluate((time) => {
      const date = new Date(time);
      const two = (n: number) => String(n).padStart(2, "0");
      return `${date.getMonth() + 1}/${date.getDate()} ${two(date.getHours())}:${two(date.getMinutes())}`;
    }, at);
    await expect(shared.status.innerText()).resolves.toBe(
      "上次同步 " + when + "：新增 1 条，1 条重新启用",
    );

    // The section opens again on the stored summary.
    await page.reload();
    const again = await openSharedSection(page);
    expect(await again.url.inputValue()).toBe("https://library.example/company.json");
    await expect(again.status.innerText()).resolves.toBe(
      "上次同步 " + when + "：新增 1 条，1 条重新启用",
    );
  });

  it("shows the failure's text, or the fallback when it has none, and a new address clears it", async () => {
    const cases: [StubAnswers["library"], string][] = [
      [{ error: "公司话术库文件太大" }, "公司话术库文件太大"],
      [{ error: "" }, "同步没有成功，你的话术没有变化"],
      [{ text: "<html>not json</html>" }, "这不是有效的公司话术库文件"],
      [{ text: '{"items": "none"}' }, "这不是有效的公司话术库文件"],
    ];
    const page = await openLibraryApp({
      storage: { "quillet.shared-library-url": "https://l.example/a" },
    });
    await poll(() => callsNamed(page, "fetchSharedLibrary")).toHaveLength(1);
    const before = JSON.stringify(await storedVault(page));
    const shared = await openSharedSection(page);
    for (const [answer, message] of cases) {
      await setStubAnswers(page, { library: answer });
      await shared.syncButton.click();
      await poll(() => shared.alert.innerText()).toBe(message);
      expect(await shared.status.count()).toBe(0);
    }
    expect(JSON.stringify(await storedVault(page))).toBe(before);
    await shared.url.fill("https://l.example/b");
    expect(await shared.alert.count()).toBe(0);
  });

  it("syncs the same file twice and counts the entries it skipped", async () => {
    const page = await openLibraryApp();
    const shared = await openSharedSection(page);
    const file = JSON.stringify([
      ...fourthVersion,
      { id: "co-hello", label: "重复", secret: "Duplicate id." },
      { id: "", label: "没有 id", secret: "No id." },
      "not an item",
    ]);
    await chooseFile(page, "company.json", file);
    await poll(() => shared.status.innerText()).toMatch(
      /：新增 1 条，1 条重新启用（3 条格式不对已跳过）$/,
    );
    const picker = page.getByTestId("shared-library-file");
    expect(await picker.inputValue()).toBe("");
    expect(await picker.getAttribute("accept")).toBe(".json,application/json");
    await chooseFile(page, "company.json", file);
    await poll(() => shared.status.innerText()).toMatch(
      /：已是最新，没有变化（3 条格式不对已跳过）$/,
    );
  });

  it("exports the live phrases under the dated name and says so", async () => {
    const page = await openLibraryApp();
    const shared = await openSharedSection(page);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      shared.section.getByRole("button", { name: "导出…" }).click(),
    ]);
    const today = new Date().toISOString().slice(0, 10);
    expect(download.suggestedFilename()).toBe(`quillet-company-library-${today}.json`);
    await poll(() => page.locator(".toast-host .toast-text").textContent()).toBe(
      "已导出公司话术库文件",
    );
    const path = await download.path();
    const { readFile } = await import("node:fs/promises");
    const text = await readFile(path, "utf8");
    expect(text.endsWith("}\n")).toBe(true);
    const file = JSON.parse(text);
    expect(file).toMatchObject({ format: "quillet-shared-library", version: 1 });
    const ids = file.items.map((item: { id: string }) => item.id);
    // Company phrases under the company's ids, the user's own under theirs, each with the
    // text the user has now.
    expect(ids).toEqual([
      "co-hello",
      "co-follow",
      "co-return",
      "co-old",
      "welcome",
      "order",
      "price",
      "shipping",
    ]);
    expect(file.items[0]).toEqual({
      id: "co-hello",
      folder: "询盘接待",
      label: "公司问候",
      secret: "My own hello.",
      note: "",
      summary: "",
      scene: "公司问候",
      action: "",
      productGroups: [],
      rawProduct: "",
      chineseText: "",
      placeholders: [],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    });
  });
});

describe("the update banner", SLOW, () => {
  const available = (version: string): QuilletUpdateCheck => ({
    status: "available",
    version,
    notes: ["更快的搜索", "修复托盘图标"],
  });
  const banner = (page: Page) => page.locator(".update-banner");

  it("announces a newer version, opens it, and a dismissed version stays dismissed", async () => {
    const page = await openLibraryApp({ stub: { update: available("1.2.0") } });
    await banner(page).waitFor();
    expect(await banner(page).getAttribute("role")).toBe("status");
    // First in the content panel, above the list.
    expect(
      await banner(page).evaluate(
        (element) =>
          element.parentElement?.matches(".content-panel") &&
          element.parentElement.firstElementChild === element,
      ),
    ).toBe(true);
    await expect(banner(page).locator("strong").innerText()).resolves.toBe("有新版本 1.2.0");
    await expect(banner(page).locator("p").innerText()).resolves.toBe("更快的搜索；修复托盘图标");
    await banner(page).getByRole("button", { name: "下载" }).click();
    await poll(() => callsNamed(page, "openUpdate")).toHaveLength(1);
    expect(await banner(page).count()).toBe(1);

    await banner(page).getByRole("button", { name: "稍后" }).click();
    expect(await banner(page).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("quillet.update-dismissed"))).toBe(
      "1.2.0",
    );
    await page.reload();
    await page.locator(".native-row").first().waitFor();
    await poll(() => callsNamed(page, "checkUpdate")).toHaveLength(1);
    await nextFrames(page);
    expect(await banner(page).count()).toBe(0);

    await setStubAnswers(page, { update: available("1.3.0") });
    await page.reload();
    await expect(banner(page).locator("strong").innerText()).resolves.toBe("有新版本 1.3.0");
  });

  it("shows nothing for a current version or an error", async () => {
    const statuses = ["current", "error", "disabled"] as const;
    const page = await openLibraryApp({ stub: { update: { status: statuses[0] } } });
    for (const [index, status] of statuses.entries()) {
      if (index > 0) {
        await setStubAnswers(page, { update: { status } });
        await page.reload();
        await page.locator(".native-row").first().waitFor();
      }
      await poll(() => callsNamed(page, "checkUpdate")).toHaveLength(1);
      await nextFrames(page);
      expect(await banner(page).count()).toBe(0);
    }
  });

  it("never shows in a plain browser", async () => {
    const browser = await openLibraryApp({ stub: false });
    await nextFrames(browser, 4);
    expect(await banner(browser).count()).toBe(0);
  });
});

describe("the plain browser's own fetch", SLOW, () => {
  it("reads a library from the page's own origin and names each failure", async () => {
    const page = await openLibraryApp({ stub: false });
    const shared = await openSharedSection(page);
    const sync = async (address: string) => {
      await shared.url.fill(address);
      await shared.syncButton.click();
      await poll(() => shared.syncButton.innerText()).toBe("立即同步");
    };

    const failures: [string, string][] = [
      ["/__fixtures/missing.json", "公司话术库地址打不开（404）"],
      // Another origin: the page's policy lets it connect only to its own.
      ["http://127.0.0.1:9/company.json", "无法连接到公司话术库地址"],
      // Credentials are never sent: the browser refuses such a request outright.
      [
        e2e.url("/__fixtures/company-library.json").replace("http://", "http://user:pw@"),
        "无法连接到公司话术库地址",
      ],
      ["ftp://library.example/company.json", "地址不对，要以 https:// 开头"],
      ["http://[bad", "地址不对，要以 https:// 开头"],
    ];
    for (const [address, message] of failures) {
      await sync(address);
      await poll(() => shared.alert.innerText()).toBe(message);
    }

    await sync("  /__fixtures/company-library.json ");
    await expect(shared.status.innerText()).resolves.toMatch(/：新增 2 条，3 条公司已停用$/);
    const vault = await storedVault(page);
    expect(linked(vault, "co-greeting")?.secret).toBe("Welcome to our store, how can we help?");
    expect(linked(vault, "co-delivery")?.folder).toBe("物流清关");
  });
});
