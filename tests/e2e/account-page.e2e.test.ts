import { describe, expect, it } from "vitest";
import { wellFormedTotpAccount } from "../../page/accounts/testing/records";
import { desktopStubScript, type StubbedWindow } from "./desktopStub";
import { pressAtCentre, reachedAtCentre } from "./geometry";
import { nextFrames, screenshotPath, useBrowser, type OpenOptions, type Page } from "./harness";

const e2e = useBrowser();

interface AccountPageTest {
  openVault(): Promise<string>;
  seed(keyText: string, items: readonly unknown[], accounts?: readonly unknown[]): Promise<void>;
  items(keyText: string): Promise<{ id: string; type: string; trashedAt?: number }[]>;
  doorLock(password: string): Promise<void>;
  encrypt(deviceKey: string, password: string): Promise<string>;
}

declare global {
  interface Window {
    accountPageTest: AccountPageTest;
  }
}

/** A desktop bridge that records copies and can refuse them. */
const stubDesktop = desktopStubScript({
  platform: "win32",
  members: ["copyText", "didCopy", "setTheme", "setWindowMode"],
});
const copied = (page: Page) =>
  page.evaluate(() => (window as unknown as StubbedWindow).__stub.copiedTexts);

const NOW = Date.now();

function login(id: string, name: string, url: string, extra: Record<string, unknown> = {}) {
  return {
    type: "login",
    id,
    name,
    url,
    username: name.toLowerCase() + "@mail.cn",
    password: "pw-" + id,
    note: "",
    createdAt: NOW,
    updatedAt: NOW,
    ...extra,
  };
}

interface Prepared {
  page: Page;
  errors: string[];
  deviceKey: string;
}

/** Opens the vault, lets `prepare` seed it under the device key, then mounts the App. */
async function openApp(
  prepare: (page: Page, deviceKey: string) => Promise<void>,
  options: Pick<OpenOptions, "colorScheme" | "viewport"> = {},
): Promise<Prepared> {
  const opened = await e2e.openTestPage("account-page", {
    path: "?view=prepare",
    initScript: stubDesktop,
    reducedMotion: "reduce",
    viewport: { width: 960, height: 680 },
    ...options,
  });
  const { page } = opened;
  page.setDefaultTimeout(8000);
  await page.waitForFunction(() => "accountPageTest" in window);
  const deviceKey = await page.evaluate(() => window.accountPageTest.openVault());
  // No sample entries unless a test adds them.
  await page.evaluate(() => localStorage.setItem("quillet.vault.samples.v2", "1"));
  await prepare(page, deviceKey);
  await page.goto(e2e.url("/__pages/account-page/?view=app"));
  await page.locator(".app-shell").waitFor();
  return { ...opened, deviceKey };
}

/** The App over these records, stored under the device key. */
const openSeeded = (
  items: readonly unknown[],
  accounts: readonly unknown[] = [],
  options: Pick<OpenOptions, "viewport"> = {},
) =>
  openApp(
    (p, key) =>
      p.evaluate(([k, i, a]) => window.accountPageTest.seed(k, i, a), [
        key,
        items,
        accounts,
      ] as const),
    options,
  );

async function itemsOf(page: Page, keyText: string) {
  await page.goto(e2e.url("/__pages/account-page/?view=prepare"));
  await page.waitForFunction(() => "accountPageTest" in window);
  return page.evaluate((key) => window.accountPageTest.items(key), keyText);
}

const kinds = (page: Page) => page.locator(".kind-switch");
const toAccounts = (page: Page) => kinds(page).getByRole("button", { name: "账号" }).click();
const toSnippets = (page: Page) => kinds(page).getByRole("button", { name: "话术" }).click();
const group = (page: Page, title: string) => page.getByRole("region", { name: title, exact: true });
const rowOf = (page: Page, title: string) =>
  page
    .locator(".account-row")
    .filter({ has: page.locator(".vault-entry-title", { hasText: title }) });
const toastText = (page: Page) => page.locator(".toast-host").textContent();
const sidebar = (page: Page) => page.getByRole("navigation", { name: "目录" });

async function menuAction(page: Page, title: string, action: string) {
  await page.getByRole("button", { name: "更多操作 " + title }).click();
  await page
    .getByRole("menu", { name: "更多操作 " + title })
    .getByRole("menuitem", { name: action })
    .click();
}

describe("account lock on the App", () => {
  it("opens a door lock under the device key and locks again after the phrases", async () => {
    const { page, errors } = await openApp(async (p, key) => {
      await p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
        key,
        [login("a", "Mail", "https://mail.example.com")],
      ] as const);
      await p.evaluate(() => window.accountPageTest.doorLock("door-pass-1"));
    });
    await toAccounts(page);
    await page.getByLabel("账号页密码").fill("door-pass-1");
    await page.getByLabel("账号页密码").press("Enter");
    await rowOf(page, "Mail").waitFor();
    expect(await page.getByRole("button", { name: "新增条目" }).count()).toBe(1);

    await toSnippets(page);
    await toAccounts(page);
    await page.locator(".account-lock-title").waitFor();
    expect(await rowOf(page, "Mail").count()).toBe(0);
    expect(await page.getByRole("button", { name: "新增条目" }).count()).toBe(0);
    expect(await page.getByRole("searchbox").isDisabled()).toBe(true);
    expect(errors).toEqual([]);
  });

  it("opens an encrypting lock with its data key", async () => {
    const { page, errors } = await openApp(async (p, key) => {
      await p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
        key,
        [login("a", "Shop", "https://shop.example.com")],
      ] as const);
      await p.evaluate((k) => window.accountPageTest.encrypt(k, "long-enough-pass"), key);
    });
    await toAccounts(page);
    await page.getByLabel("账号页密码").fill("long-enough-pass");
    await page.getByLabel("账号页密码").press("Enter");
    await rowOf(page, "Shop").waitFor({ timeout: 20_000 });
    expect(errors).toEqual([]);
  });
});

describe("account list", () => {
  it("moves an entry under 其他网站 by override and back when the override is cleared", async () => {
    const { page, errors, deviceKey } = await openApp((p, key) =>
      p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
        key,
        [login("g", "Code", "https://github.com/login")],
      ] as const),
    );
    await toAccounts(page);
    await group(page, "GitHub").waitFor();

    await menuAction(page, "Code", "改归类");
    const form = page.getByRole("form", { name: "改归类" });
    await form.getByLabel("所属网站").fill("我的小店");
    await form.getByRole("button", { name: "保存" }).click();
    await group(page, "其他网站").getByText("Code", { exact: true }).waitFor();
    expect(await group(page, "GitHub").count()).toBe(0);

    await menuAction(page, "Code", "改归类");
    expect(await form.getByLabel("所属网站").inputValue()).toBe("我的小店");
    await form.getByLabel("所属网站").fill("  ");
    await form.getByRole("button", { name: "保存" }).click();
    await group(page, "GitHub").getByText("Code", { exact: true }).waitFor();
    expect(errors).toEqual([]);
    const items = await itemsOf(page, deviceKey);
    expect(items.map((item) => item.id)).toEqual(["g"]);
  });

  it("trashes one and several, restores, and deletes for good with the mark", async () => {
    const { page, errors, deviceKey } = await openApp((p, key) =>
      p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
        key,
        [
          login("a", "Alpha", "https://alpha.example.com"),
          login("b", "Beta", "https://beta.example.com"),
          login("c", "Gamma", "https://gamma.example.com"),
          { type: "mark", id: "mark:login:c", target: "login:c", site: "小店", updatedAt: NOW },
        ],
      ] as const),
    );
    await toAccounts(page);
    await rowOf(page, "Alpha").waitFor();

    await menuAction(page, "Alpha", "移到回收站");
    await expect.poll(() => toastText(page)).toContain("已移到回收站，可以恢复");
    await expect.poll(() => rowOf(page, "Alpha").count()).toBe(0);

    await page.getByRole("button", { name: "选择", exact: true }).click();
    await page.getByLabel("选择 Beta").check();
    await page.getByLabel("选择 Gamma").check();
    const bar = page.getByRole("toolbar", { name: "批量操作" });
    expect(await bar.textContent()).toContain("已选 2 条");
    await bar.getByRole("button", { name: "移到回收站" }).click();
    await expect.poll(() => toastText(page)).toContain("已把 2 条移到回收站，可以恢复");
    expect(await bar.count()).toBe(0);

    const trash = sidebar(page).getByRole("button", { name: /回收站/ });
    await expect.poll(() => trash.textContent()).toContain("3");
    await trash.click();
    await rowOf(page, "Gamma").waitFor();
    expect(await page.getByRole("button", { name: "新增条目" }).count()).toBe(0);
    await rowOf(page, "Alpha").getByRole("button", { name: "恢复" }).click();
    await expect.poll(() => rowOf(page, "Alpha").count()).toBe(0);
    await rowOf(page, "Gamma").getByRole("button", { name: "永久删除" }).click();
    await rowOf(page, "Gamma").getByRole("button", { name: "确认永久删除" }).click();
    await expect.poll(() => rowOf(page, "Gamma").count()).toBe(0);

    await sidebar(page).getByRole("button", { name: /^全部/ }).click();
    await rowOf(page, "Alpha").waitFor();
    expect(errors).toEqual([]);
    const items = await itemsOf(page, deviceKey);
    expect(items.map((item) => [item.id, item.trashedAt !== undefined])).toEqual([
      ["a", false],
      ["b", true],
    ]);
  });

  it("records list copies in the recent view and toasts a refused copy", async () => {
    const { page, errors } = await openApp((p, key) =>
      p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
        key,
        [
          login("a", "Alpha", "https://alpha.example.com"),
          login("b", "Beta", "https://beta.example.com", { lastUsedAt: NOW - 60_000 }),
        ],
      ] as const),
    );
    await toAccounts(page);
    await rowOf(page, "Alpha").getByRole("button", { name: "复制密码" }).click();
    await expect.poll(() => copied(page)).toEqual(["pw-a"]);
    await expect.poll(() => toastText(page)).toContain("已复制");
    await expect.poll(() => rowOf(page, "Alpha").locator(".copy.copied").count()).toBe(1);

    await sidebar(page).getByRole("button", { name: /^最近/ }).click();
    await expect
      .poll(() => page.locator(".account-row .vault-entry-title").allTextContents())
      .toEqual(["Alpha", "Beta"]);

    await page.evaluate(() => ((window as unknown as StubbedWindow).__stub.copyFails = true));
    await rowOf(page, "Beta").getByRole("button", { name: "复制密码" }).click();
    await expect.poll(() => toastText(page)).toContain("复制失败，请重试");
    await nextFrames(page);
    expect(await page.locator(".account-row .vault-entry-title").allTextContents()).toEqual([
      "Alpha",
      "Beta",
    ]);
    expect(errors).toEqual([]);
  });

  it("opens the add menu in 全部 and adds straight to a chosen category", async () => {
    const { page, errors } = await openApp((p, key) =>
      p.evaluate(([k]) => window.accountPageTest.seed(k, []), [key] as const),
    );
    await toAccounts(page);
    await page.getByText("还没有账号。点右上角「新增」，添加登录、收款信息或验证码。").waitFor();
    await page.getByRole("button", { name: "新增条目" }).click();
    const menu = page.getByRole("menu", { name: "新增什么" });
    expect(await menu.getByRole("menuitem").allTextContents()).toEqual([
      "登录",
      "收款信息",
      "验证码",
    ]);
    await menu.getByRole("menuitem", { name: "验证码" }).click();
    await page.getByRole("button", { name: "‹ 返回列表" }).waitFor();
    await page.locator(".totp-panel").waitFor();
    await page.getByRole("button", { name: "‹ 返回列表" }).click();

    await sidebar(page)
      .getByRole("button", { name: /^收款信息/ })
      .click();
    expect(await page.locator(".section-title").textContent()).toBe("收款信息");
    await page.getByRole("button", { name: "新增条目" }).click();
    expect(await page.getByRole("menu", { name: "新增什么" }).count()).toBe(0);
    await page.getByRole("button", { name: "‹ 返回列表" }).waitFor();
    expect(errors).toEqual([]);
  });

  it("closes the add menu on Escape and on a press outside it", async () => {
    const { page, errors } = await openApp((p, key) =>
      p.evaluate(([k]) => window.accountPageTest.seed(k, []), [key] as const),
    );
    await toAccounts(page);
    const menu = page.getByRole("menu", { name: "新增什么" });
    for (const close of [
      () => page.keyboard.press("Escape"),
      () => page.locator(".section-title").click(),
    ]) {
      await page.getByRole("button", { name: "新增条目" }).click();
      await menu.waitFor();
      await close();
      await menu.waitFor({ state: "detached" });
    }
    expect(errors).toEqual([]);
  });
});

describe("the row menu over the list", () => {
  const logins = Array.from({ length: 10 }, (_, i) =>
    login("l" + i, "Login " + i, `https://shop${i}.test`),
  );

  // The smallest full window and a large one; the last row's menu turns upwards in both.
  it.each([
    [680, 620, "移到回收站"],
    [1280, 900, "打开 / 修改"],
  ] as const)(
    "draws the last row's menu on top, where real presses reach it, at %i × %i",
    async (width, height, choice) => {
      const { page, errors } = await openSeeded(logins, [], { viewport: { width, height } });
      await toAccounts(page);
      const last = page.locator(".account-row").last();
      await rowOf(page, "Login 9").waitFor();
      expect(await page.locator(".account-row").count()).toBe(10);
      const list = page.locator(".account-page");
      await list.hover();
      await page.mouse.wheel(0, 3_000);
      await expect
        .poll(() => list.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1))
        .toBe(true);
      const title = await last.locator(".vault-entry-title").innerText();

      await pressAtCentre(page, last.getByRole("button", { name: "更多操作 " + title }));
      const menu = page.getByRole("menu", { name: "更多操作 " + title });
      await menu.waitFor();
      // The menu measures its room a frame after it opens, and may turn upwards.
      await nextFrames(page, 3);
      expect(await reachedAtCentre(menu.getByRole("menuitem"))).toEqual(
        ["打开 / 修改", "收藏", "改归类", "移到回收站"].map((name) => [name, true]),
      );
      await pressAtCentre(page, menu.getByRole("menuitem", { name: choice }));
      if (choice === "移到回收站") {
        await expect.poll(() => toastText(page)).toContain("已移到回收站，可以恢复");
        await expect.poll(() => rowOf(page, title).count()).toBe(0);
      } else {
        await page.getByRole("button", { name: "‹ 返回列表" }).waitFor();
      }
      expect(await menu.count()).toBe(0);
      expect(errors).toEqual([]);
    },
  );
});

describe("account page with its editors", () => {
  it("opens an empty payment form from 新增 while 50 payments disable the panel's own button", async () => {
    const payments = Array.from({ length: 50 }, (_, index) => ({
      type: "payment",
      id: "p" + index,
      kind: "paypal",
      name: "收款 " + index,
      fields: { email: "pay" + index + "@mail.cn" },
      createdAt: NOW,
      updatedAt: NOW,
    }));
    const { page, errors } = await openApp((p, key) =>
      p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [key, payments] as const),
    );
    await toAccounts(page);
    await rowOf(page, "收款 0").waitFor();
    await page.getByRole("button", { name: "新增条目" }).click();
    await page
      .getByRole("menu", { name: "新增什么" })
      .getByRole("menuitem", { name: "收款信息" })
      .click();
    await page.getByLabel("名称", { exact: true }).waitFor();
    await page.getByRole("button", { name: "取消" }).click();
    expect(await page.getByRole("button", { name: "添加收款信息" }).isDisabled()).toBe(true);
    expect(errors).toEqual([]);
  });

  it("keeps copies made inside a panel out of the recent view", async () => {
    const { page, errors } = await openSeeded([login("a", "Alpha", "https://alpha.example.com")]);
    await toAccounts(page);
    await menuAction(page, "Alpha", "打开 / 修改");
    await page.getByRole("button", { name: "‹ 返回列表" }).waitFor();
    await page.getByRole("button", { name: "复制密码" }).first().click();
    await expect.poll(() => copied(page)).toEqual(["pw-a"]);
    await page.getByRole("button", { name: "‹ 返回列表" }).click();
    await sidebar(page).getByRole("button", { name: /^最近/ }).click();
    await page.getByText("复制过的内容会出现在这里。").waitFor();
    expect(errors).toEqual([]);
  });
});

describe("account page under faults", () => {
  it("counts malformed records instead of drawing them and keeps them through a write", async () => {
    const good = login("a", "Alpha", "https://alpha.example.com");
    const { name: _name, ...untitled } = login("b", "Beta", "");
    const broken = [
      untitled,
      { type: "recovery", id: "r", name: "Codes", note: "", createdAt: NOW, updatedAt: NOW },
      null,
    ];
    const { page, errors, deviceKey } = await openSeeded([good, ...broken]);
    await toAccounts(page);
    await rowOf(page, "Alpha").waitFor();
    expect(await page.getByRole("note").filter({ hasText: "读不出来" }).textContent()).toBe(
      "有 3 条账号记录读不出来，没有显示。它们仍留在本机，没有删除。",
    );
    expect(await page.locator(".account-row").count()).toBe(1);

    await menuAction(page, "Alpha", "移到回收站");
    await expect.poll(() => toastText(page)).toContain("已移到回收站，可以恢复");
    expect(errors).toEqual([]);
    expect(await itemsOf(page, deviceKey)).toEqual([
      { ...good, trashedAt: expect.any(Number) },
      ...broken,
    ]);
  });

  it("shows a notice in place of a view that fails to draw while the rest of the window works", async () => {
    const { page, errors } = await openSeeded([
      login("a", "Alpha", "https://alpha.example.com"),
      login("b", "Beta", "https://b.example.org"),
    ]);
    // The list's grouping sorts with a collator: make every comparison throw while drawing.
    await page.evaluate(() => {
      const compare = Object.getOwnPropertyDescriptor(Intl.Collator.prototype, "compare")!;
      Object.defineProperty(Intl.Collator.prototype, "compare", {
        configurable: true,
        get() {
          throw new Error("drawing failed");
        },
      });
      Object.assign(window, {
        mendCompare: () => Object.defineProperty(Intl.Collator.prototype, "compare", compare),
      });
    });
    const notice = page.getByRole("alert").filter({ hasText: "这部分没能显示出来" });
    await toAccounts(page);
    await notice.waitFor();
    expect(await notice.textContent()).toContain("窗口的其他部分还能正常使用。");

    await toSnippets(page);
    await expect.poll(() => notice.count()).toBe(0);
    await sidebar(page).getByRole("button", { name: /^设置/ }).click();
    await page.getByRole("dialog", { name: "设置" }).waitFor();
    await page.getByRole("button", { name: "关闭设置" }).click();

    await toAccounts(page);
    await notice.waitFor();
    await page.evaluate(() => (window as unknown as { mendCompare(): void }).mendCompare());
    await notice.getByRole("button", { name: "重试" }).click();
    await rowOf(page, "Beta").waitFor();
    expect(errors.length).toBeGreaterThan(0);
    expect(errors.every((error) => error.includes("drawing failed"))).toBe(true);
  });

  it("shows the list again after switching the password on failed while the page was open", async () => {
    const code = wellFormedTotpAccount;
    const { page, errors } = await openSeeded(
      [login("a", "Alpha", "https://alpha.example.com")],
      [code],
    );
    await toAccounts(page);
    await rowOf(page, "Alpha").waitFor();
    // The one-time codes cannot be written: the switch-on fails after the logins went over.
    await page.evaluate(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === "quillet.totp.v1") throw new DOMException("full", "QuotaExceededError");
        setItem.call(this, key, value);
      };
    });
    await sidebar(page).getByRole("button", { name: /^设置/ }).click();
    await page.getByRole("tab", { name: "数据" }).click();
    await page.getByRole("button", { name: "设置…" }).click();
    const form = page.getByRole("form", { name: "设置账号页密码" });
    await form.getByLabel("新密码（至少 8 位）").fill("long enough password");
    await form.getByLabel("再输入一次").fill("long enough password");
    await form.getByRole("button", { name: "保存" }).click();
    await expect
      .poll(() => form.getByRole("alert").textContent(), { timeout: 20_000 })
      .toBe("没能加密，数据和密码都没有改动");
    await page.getByRole("button", { name: "关闭设置" }).click();

    await rowOf(page, "Alpha").waitFor();
    expect(await page.locator(".account-list-failure").count()).toBe(0);
    expect(errors).toEqual([]);
  }, 60_000);

  it("clears an open editor panel when the view changes, so it does not come back", async () => {
    const { page, errors } = await openSeeded([login("a", "Alpha", "https://alpha.example.com")]);
    await toAccounts(page);
    await menuAction(page, "Alpha", "打开 / 修改");
    const back = page.getByRole("button", { name: "‹ 返回列表" });
    await back.waitFor();
    await sidebar(page).getByRole("button", { name: /^收藏/ }).click();
    await page.getByText("还没有收藏内容。", { exact: false }).waitFor();
    await sidebar(page).getByRole("button", { name: /^全部/ }).click();
    await rowOf(page, "Alpha").waitFor();
    expect(await back.count()).toBe(0);
    expect(errors).toEqual([]);
  });
});

describe("website links", () => {
  it("links only web addresses with a host", async () => {
    const urls = ["https://shop.example.com/admin", "javascript://alert(1)", "file:///etc/passwd"];
    const { page } = await e2e.openTestPage("account-page", {
      path: "?view=links&urls=" + encodeURIComponent(JSON.stringify(urls)),
    });
    await page.locator("li").first().waitFor();
    const shown = await page.locator("li").evaluateAll((items) =>
      items.map((item) => {
        const link = item.querySelector("a");
        return [
          item.textContent,
          link?.getAttribute("href") ?? null,
          link?.getAttribute("target") ?? null,
          link?.getAttribute("rel") ?? null,
        ];
      }),
    );
    expect(shown).toEqual([
      ["shop.example.com/admin", "https://shop.example.com/admin", "_blank", "noreferrer"],
      ["alert(1)", null, null, null],
      ["/etc/passwd", null, null, null],
    ]);
  });
});

describe("account page screenshots", () => {
  for (const scheme of ["light", "dark"] as const) {
    it(`the grouped list, ${scheme}`, async () => {
      const { page } = await openApp(
        (p, key) =>
          p.evaluate(([k, items]) => window.accountPageTest.seed(k, items), [
            key,
            [
              login("g", "Code", "https://github.com/login"),
              login("s", "Shopify 后台", "https://admin.shopify.com", { pinned: true }),
              login("m", "Mail", "https://mail.example.com"),
            ],
          ] as const),
        { colorScheme: scheme },
      );
      await toAccounts(page);
      await rowOf(page, "Mail").waitFor();
      await page.screenshot({ path: await screenshotPath("account-list-" + scheme) });
    });
  }
});
