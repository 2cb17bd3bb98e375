import { describe, expect, it } from "vitest";
import type { AccountItem, LoginEntry, PaymentEntry, TotpAccount } from "../../page/accounts";
import { desktopStubScript, type StubbedWindow } from "./desktopStub";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

const NOW = 1_800_000_000_000;

interface PanelsWindow {
  panelToasts: string[];
  panelsPage: {
    putItems(items: AccountItem[]): Promise<unknown>;
    putTotp(accounts: TotpAccount[]): Promise<unknown>;
    storedItems(): Promise<AccountItem[]>;
    breakItems(): void;
    mount(options: { panel: string; focusId?: string; startAdding?: boolean }): void;
  };
}

const stubDesktop = (copyFails: boolean) =>
  desktopStubScript({ platform: "win32", members: ["copyText", "fetchSiteIcon"], copyFails });

interface Prepared {
  items?: AccountItem[];
  totp?: TotpAccount[];
  failCopies?: boolean;
}

async function openPanel(
  panel: string,
  { items = [], totp = [], failCopies = false }: Prepared,
  options: { focusId?: string; startAdding?: boolean } = {},
) {
  const opened = await e2e.openTestPage("account-panels", {
    initScript: stubDesktop(failCopies),
  });
  const { page } = opened;
  await page.clock.install({ time: NOW });
  await page.reload();
  await page.clock.setFixedTime(NOW);
  await page.waitForSelector("body[data-ready]");
  await page.evaluate(
    async ({ items, totp, panel, options }) => {
      const { panelsPage } = window as unknown as PanelsWindow;
      await panelsPage.putItems(items);
      await panelsPage.putTotp(totp);
      panelsPage.mount({ panel, ...options });
    },
    { items, totp, panel, options },
  );
  return opened;
}

const read = <K extends keyof PanelsWindow>(page: Page, key: K) =>
  page.evaluate((name) => (window as unknown as PanelsWindow)[name], key);
const copies = (page: Page) =>
  page.evaluate(() => (window as unknown as StubbedWindow).__stub.copiedTexts);
const iconHosts = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as StubbedWindow).__calls.flatMap(([name, host]) =>
      name === "fetchSiteIcon" ? [host] : [],
    ),
  );
const storedItems = (page: Page) =>
  page.evaluate(() => (window as unknown as PanelsWindow).panelsPage.storedItems());
const lastToast = async (page: Page) => (await read(page, "panelToasts")).at(-1);

const login = (id: string, extra: Partial<LoginEntry> = {}): LoginEntry => ({
  type: "login",
  id,
  name: "店铺后台 " + id,
  url: "https://shop-" + id + ".example.com",
  username: id + "@example.com",
  password: "pw-" + id,
  note: "",
  createdAt: NOW - 86_400_000,
  updatedAt: NOW - 86_400_000,
  ...extra,
});

const totpAccount: TotpAccount = {
  id: "t1",
  issuer: "Acme",
  name: "alice",
  secret: "JBSWY3DPEHPK3PXP",
  digits: 6,
  period: 30,
  algorithm: "SHA1",
  createdAt: NOW - 86_400_000,
};

describe("login panel", () => {
  it("checks the form, saves a generated password and asks for the site's icon", async () => {
    const { page, errors } = await openPanel("login", {});
    await page.getByText("还没有登录信息。点右上角「新增」，记下网站的用户名和密码。").waitFor();
    await page.getByRole("button", { name: "添加登录" }).click();
    const name = page.getByLabel("名称", { exact: true });
    expect(await name.evaluate((field) => field === document.activeElement)).toBe(true);

    await page.getByLabel("网址（可不填）").fill("not a site");
    await page.getByRole("button", { name: "保存" }).click();
    const messages = () => page.locator(".panel-error").allTextContents();
    expect(await messages()).toEqual([
      "请填写名称",
      "网址格式不对",
      "请填写用户名或邮箱",
      "请填写密码",
    ]);
    await name.fill("  Shop   后台 ");
    expect(await messages()).toEqual(["网址格式不对", "请填写用户名或邮箱", "请填写密码"]);

    await page.getByLabel("网址（可不填）").fill("shop.example.com");
    await page.getByLabel("用户名 / 邮箱").fill(" me@example.com ");
    await page.getByRole("button", { name: "生成密码" }).click();
    const password = await page.getByLabel("密码", { exact: true }).inputValue();
    expect(password).toMatch(/^[a-km-zA-HJ-NP-Z2-9!@#$%^&*\-_=+?]{16}$/);
    expect(await iconHosts(page)).toEqual([]);
    await page.getByRole("button", { name: "保存" }).click();

    // Saved, shown expanded, and the new site is scanned for its icon.
    await page.getByText("上次修改 ", { exact: false }).waitFor();
    await expect.poll(() => iconHosts(page)).toEqual(["shop.example.com"]);
    const [saved] = await storedItems(page);
    expect(saved).toEqual({
      type: "login",
      id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      name: "Shop 后台",
      url: "https://shop.example.com",
      username: "me@example.com",
      password,
      note: "",
      createdAt: NOW,
      updatedAt: NOW,
    });
    const link = page.getByRole("link", { name: "shop.example.com" });
    expect(await link.getAttribute("href")).toBe("https://shop.example.com/");
    expect(await link.getAttribute("rel")).toBe("noreferrer");

    await page.clock.pauseAt(NOW + 60_000);
    await page.getByRole("button", { name: "复制密码" }).click();
    await expect.poll(() => lastToast(page)).toBe("已复制");
    expect(await copies(page)).toEqual([password]);
    const marked = page
      .getByRole("button", { name: "复制密码" })
      .and(page.locator("[data-copied]"));
    expect(await marked.count()).toBe(1);
    await page.clock.runFor(1500);
    expect(await marked.count()).toBe(1);
    await page.clock.runFor(200);
    await expect.poll(() => marked.count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("drops the one-time-code link when 不关联 is chosen, keeping the other fields", async () => {
    const linked = login("a", { totpId: "t1", note: "旧备注", pinned: true, lastUsedAt: NOW - 5 });
    const { page, errors } = await openPanel(
      "login",
      { items: [linked, login("b")], totp: [totpAccount] },
      { focusId: "a" },
    );
    const item = page.locator('[data-record="a"]');
    await item.locator(".login-totp").waitFor();
    expect(await page.locator(".login-totp").count()).toBe(1);

    await item.getByRole("button", { name: "修改" }).click();
    const choice = page.getByLabel("关联验证码（可不选）");
    expect(await choice.inputValue()).toBe("t1");
    expect(await choice.locator("option").allTextContents()).toEqual(["不关联", "Acme · alice"]);
    // Another login's password: warned, still saved.
    await page.getByLabel("密码", { exact: true }).fill("pw-b");
    await page.getByText("这个密码和「店铺后台 b」一样，建议换一个。").waitFor();
    await choice.selectOption("");
    await page.getByRole("button", { name: "保存" }).click();

    await item.getByText("上次修改 ", { exact: false }).waitFor();
    expect(await page.locator(".login-totp").count()).toBe(0);
    const stored = (await storedItems(page)).find((record) => record.id === "a");
    const { totpId: _dropped, ...unlinked } = linked;
    expect(stored).toStrictEqual({ ...unlinked, password: "pw-b", updatedAt: NOW });

    // Deleting asks once more, then moves the login to the account trash.
    const other = page.locator('[data-record="b"]');
    await other.locator(".pay-item-head").click();
    expect(await item.getByText("上次修改 ", { exact: false }).count()).toBe(0);
    await other.getByRole("button", { name: "删除" }).click();
    await other.getByRole("button", { name: "取消" }).click();
    await other.getByRole("button", { name: "删除" }).click();
    await other.getByRole("button", { name: "确认删除" }).click();
    await expect.poll(() => other.count()).toBe(0);
    expect((await storedItems(page)).find((record) => record.id === "b")).toStrictEqual({
      ...login("b"),
      trashedAt: NOW,
    });
    expect(errors).toEqual([]);
  });

  it.each<[string, TotpAccount[]]>([
    ["trashed", [{ ...totpAccount, trashedAt: NOW - 5 }]],
    ["unreadable", [{ ...totpAccount, digits: 0 }]],
    [
      "trashed, beside a live one",
      [
        { ...totpAccount, trashedAt: NOW - 5 },
        { ...totpAccount, id: "t2", name: "bob" },
      ],
    ],
  ])("keeps a link to a code that is %s until 不关联 drops it", async (_, totp) => {
    const { page, errors } = await openPanel(
      "login",
      { items: [login("a", { totpId: "t1" })], totp },
      { focusId: "a" },
    );
    const item = page.locator('[data-record="a"]');
    await item.getByRole("button", { name: "修改" }).click();
    const choice = page.getByLabel("关联验证码（可不选）");
    expect(await choice.inputValue()).toBe("t1");
    expect((await choice.locator("option").allTextContents()).slice(0, 2)).toEqual([
      "不关联",
      "原来关联的验证码（已不可用）",
    ]);
    await page.getByLabel("备注（可不填）").fill("kept");
    await page.getByRole("button", { name: "保存" }).click();
    await item.getByText("上次修改 ", { exact: false }).waitFor();
    expect((await storedItems(page)).find((record) => record.id === "a")).toMatchObject({
      totpId: "t1",
      note: "kept",
    });

    await item.getByRole("button", { name: "修改" }).click();
    await choice.selectOption("");
    await page.getByRole("button", { name: "保存" }).click();
    await item.getByText("上次修改 ", { exact: false }).waitFor();
    const stored = (await storedItems(page)).find((record) => record.id === "a");
    expect(stored).not.toHaveProperty("totpId");
    expect(errors).toEqual([]);
  });

  it("reveals the password while held by pointer or Space, for at most 5 s", async () => {
    const { page, errors } = await openPanel("login", { items: [login("a")] }, { focusId: "a" });
    const eye = page.getByRole("button", { name: "显示密码" });
    await eye.waitFor();
    const shown = () => page.getByText("pw-a", { exact: true }).count();
    expect(await shown()).toBe(0);

    await eye.hover();
    await page.mouse.down();
    expect(await shown()).toBe(1);
    await page.mouse.up();
    expect(await shown()).toBe(0);
    await page.mouse.down();
    expect(await shown()).toBe(1);
    await page.mouse.move(0, 0);
    expect(await shown()).toBe(0);
    await page.mouse.up();

    await eye.focus();
    await page.clock.pauseAt(NOW + 60_000);
    await page.keyboard.down(" ");
    expect(await shown()).toBe(1);
    await page.clock.runFor(4900);
    expect(await shown()).toBe(1);
    await page.clock.runFor(200);
    await expect.poll(shown).toBe(0);
    await page.keyboard.up(" ");
    expect(await shown()).toBe(0);

    // Enter holds it the same way.
    await page.keyboard.down("Enter");
    expect(await shown()).toBe(1);
    await page.keyboard.up("Enter");
    expect(await shown()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("toasts a failed copy and shows a store failure under the name field", async () => {
    const full = Array.from({ length: 200 }, (_, index) => login("n" + index));
    const { page, errors } = await openPanel(
      "login",
      { items: full, failCopies: true },
      { focusId: "n0", startAdding: true },
    );
    await page.getByRole("button", { name: "复制用户名" }).click();
    await expect.poll(() => lastToast(page)).toBe("复制失败，请重试");
    expect(await copies(page)).toEqual([]);

    await page.getByLabel("名称", { exact: true }).fill("第 201 个");
    await page.getByLabel("用户名 / 邮箱").fill("x");
    await page.getByLabel("密码", { exact: true }).fill("y");
    await page.getByRole("button", { name: "保存" }).click();
    await expect
      .poll(() => page.locator(".panel-error").allTextContents())
      .toEqual(["最多保存 200 条"]);
    expect(await storedItems(page)).toHaveLength(200);
    expect(errors).toEqual([]);
  });
});

const IBAN = "DE89370400440532013000";

const payment = (id: string, extra: Partial<PaymentEntry> = {}): PaymentEntry => ({
  type: "payment",
  id,
  kind: "bank",
  name: "欧元电汇 " + id,
  fields: {
    holder: "Quill Trading Ltd",
    bank: "Example Bank",
    account: IBAN,
    swift: "DEUTDEFF",
    bankAddress: "",
    currency: "EUR",
    intermediary: "",
  },
  createdAt: NOW - 86_400_000,
  updatedAt: NOW - 86_400_000,
  ...extra,
});

describe("every panel", () => {
  it("shows the store's message in place of the panel when the store cannot be read", async () => {
    const { page, errors } = await openPanel("login", {});
    await page.getByRole("button", { name: "添加登录" }).waitFor();
    await page.evaluate(() => (window as unknown as PanelsWindow).panelsPage.breakItems());
    for (const panel of ["login", "payment", "apikey", "recovery"]) {
      await page.evaluate(
        (name) => (window as unknown as PanelsWindow).panelsPage.mount({ panel: name }),
        panel,
      );
      await expect
        .poll(() => page.getByRole("alert").textContent())
        .toBe("保险箱数据无法读取，数据没有改动");
      expect(await page.locator(".editor-panel").count()).toBe(0);
    }
    expect(errors).toEqual([]);
  });
});

describe("payment panel", () => {
  it("shows an IBAN in fours, copies it and the English block, and saves a change on the second press", async () => {
    const { page, errors } = await openPanel(
      "payment",
      { items: [payment("p1")] },
      { focusId: "p1" },
    );
    const item = page.locator('[data-record="p1"]');
    await item.getByText("DE89 3704 0044 0532 0130 00").waitFor();
    expect(await item.locator(".vault-entry-sub").textContent()).toBe("银行电汇 · 尾号 3000");
    await item.getByRole("button", { name: "复制账号 / IBAN" }).click();
    await expect.poll(() => copies(page)).toEqual([IBAN]);
    await item.getByRole("button", { name: "复制整段（英文）" }).click();
    await item.getByRole("button", { name: "已复制" }).waitFor();
    expect((await copies(page))[1]).toBe(
      [
        "Beneficiary Name: Quill Trading Ltd",
        "Bank Name: Example Bank",
        "Account No. / IBAN: " + IBAN,
        "SWIFT / BIC: DEUTDEFF",
        "Currency: EUR",
      ].join("\n"),
    );

    await item.getByRole("button", { name: "修改" }).click();
    expect(await page.getByRole("group", { name: "收款方式" }).count()).toBe(0);
    await page.getByLabel("币种（可不填）").fill("usd");
    await page.getByRole("button", { name: "保存" }).click();
    await page.getByText("这条收款信息会发给客户，确认要修改吗？").waitFor();
    // Any edit withdraws the question.
    await page.getByLabel("银行名称").fill("Example Bank AG");
    expect(await page.getByText("这条收款信息会发给客户，确认要修改吗？").count()).toBe(0);
    await page.getByRole("button", { name: "保存" }).click();
    await page.getByRole("button", { name: "确认修改" }).click();

    await item.getByText("上次修改 ", { exact: false }).waitFor();
    const [stored] = await storedItems(page);
    expect(stored).toStrictEqual({
      ...payment("p1"),
      fields: { ...payment("p1").fields, bank: "Example Bank AG", currency: "USD" },
      updatedAt: NOW,
    });
    expect(errors).toEqual([]);
  });

  it("adds an entry of a chosen kind with that kind's checks and fields", async () => {
    const { page, errors } = await openPanel("payment", {}, { startAdding: true });
    const kinds = page.getByRole("group", { name: "收款方式" });
    await kinds.waitFor();
    expect(await kinds.getByRole("button").allTextContents()).toEqual([
      "银行电汇",
      "PayPal",
      "Wise",
      "支付宝·微信",
      "其他",
    ]);
    await page.getByLabel("账号 / IBAN").fill("DE00370400440532013000");
    await page.getByRole("button", { name: "保存" }).click();
    await expect
      .poll(() => page.locator(".panel-error").allTextContents())
      .toEqual([
        "请填写名称",
        "请填写收款人户名",
        "请填写银行名称",
        "IBAN 校验没通过，请对照原件再看一遍",
        "请填写SWIFT / BIC",
      ]);
    await kinds.getByRole("button", { name: "PayPal" }).click();
    expect(await page.locator(".panel-error").count()).toBe(0);
    await page.getByLabel("名称", { exact: true }).fill("PayPal 收款");
    await page.getByLabel("PayPal 邮箱").fill(" pay@example.com ");
    await page.getByRole("button", { name: "保存" }).click();
    await page.getByText("上次修改 ", { exact: false }).waitFor();
    const [stored] = await storedItems(page);
    expect(stored).toMatchObject({ kind: "paypal", fields: { email: "pay@example.com" } });
    expect(Object.keys((stored as PaymentEntry).fields)).toEqual(["email"]);
    expect(errors).toEqual([]);
  });

  it.each([
    [49, false],
    [50, true],
  ])(
    "with %i live entries and a trashed one the add button is disabled: %s",
    async (live, disabled) => {
      const items = [
        ...Array.from({ length: live }, (_, index) => payment("p" + index)),
        payment("gone", { trashedAt: NOW - 1 }),
      ];
      const { page, errors } = await openPanel("payment", { items });
      const add = page.getByRole("button", { name: "添加收款信息" });
      await add.waitFor();
      expect(await add.isDisabled()).toBe(disabled);
      expect(await page.locator(".panel-slot").count()).toBe(live);
      // The page's own "新增" still opens an empty form.
      await page.evaluate(() =>
        (window as unknown as PanelsWindow).panelsPage.mount({
          panel: "payment",
          startAdding: true,
        }),
      );
      await page.getByRole("group", { name: "收款方式" }).waitFor();
      expect(await page.getByLabel("名称", { exact: true }).inputValue()).toBe("");
      expect(errors).toEqual([]);
    },
  );
});

const localDate = (time: number) => {
  const date = new Date(time);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
};

describe("API-key panel", () => {
  it("recognises the service by the key's prefix, checks the key and shows it masked", async () => {
    const { page, errors } = await openPanel("apikey", {}, { startAdding: true });
    const keyField = page.getByLabel("密钥", { exact: true });
    await keyField.waitFor();
    await keyField.fill("sk-ant-api03 abcd1234");
    await page.getByText("看起来是 Anthropic 的密钥").waitFor();
    expect(await page.getByLabel("服务（可不填，自动识别）").getAttribute("placeholder")).toBe(
      "Anthropic",
    );
    await page.getByLabel("名称", { exact: true }).fill("客服 AI 接口");
    await page.getByLabel("到期日（可不填）").fill(localDate(NOW + 3 * 86_400_000));
    await page.getByRole("button", { name: "保存" }).click();
    await page.getByText("密钥中间不能有空格，请检查有没有多复制了别的内容").waitFor();
    expect(await page.getByText("看起来是 Anthropic 的密钥").count()).toBe(0);
    await keyField.fill(" sk-ant-api03-abcd1234 ");
    await page.getByRole("button", { name: "保存" }).click();

    const head = page.locator(".pay-item-head");
    await page.getByText("上次修改 ", { exact: false }).waitFor();
    expect(await head.locator(".vault-entry-sub").textContent()).toBe(
      "Anthropic · 尾号 1234" + "3 天后到期",
    );
    expect(await page.locator(".panel-expiry").textContent()).toBe("3 天后到期");
    await page.getByText("••••••••1234").waitFor();
    await page.getByRole("button", { name: "显示密钥" }).hover();
    await page.mouse.down();
    await page.getByText("sk-ant-api03-abcd1234", { exact: true }).waitFor();
    await page.mouse.up();
    expect(await page.getByText("sk-ant-api03-abcd1234", { exact: true }).count()).toBe(0);
    await page.getByRole("button", { name: "复制密钥" }).click();
    await expect.poll(() => copies(page)).toEqual(["sk-ant-api03-abcd1234"]);
    const [stored] = await storedItems(page);
    expect(stored).toMatchObject({
      service: "Anthropic",
      key: "sk-ant-api03-abcd1234",
      expires: localDate(NOW + 3 * 86_400_000),
    });
    expect(errors).toEqual([]);
  });
});

describe("recovery-codes panel", () => {
  it("counts pasted codes, refuses too many and copies one or all", async () => {
    const { page, errors } = await openPanel("recovery", {}, { startAdding: true });
    const codes = page.getByLabel("恢复码", { exact: true });
    await codes.waitFor();
    await codes.fill(Array.from({ length: 51 }, (_, index) => "code-" + index).join("\n"));
    await page.getByText("识别到 51 个").waitFor();
    await page.getByRole("button", { name: "保存" }).click();
    await expect
      .poll(() => page.locator(".panel-error").allTextContents())
      .toEqual(["请填写名称", "最多 50 个恢复码"]);
    expect(await page.getByText("识别到 ", { exact: false }).count()).toBe(0);

    await codes.fill("a1, b2\nb2；c3");
    await page.getByText("识别到 3 个").waitFor();
    await page.getByLabel("名称", { exact: true }).fill("GitHub 恢复码");
    await page.getByLabel("网站（可不填）").fill("github.com");
    await page.getByRole("button", { name: "保存" }).click();

    await page.getByText("上次修改 ", { exact: false }).waitFor();
    expect(await page.locator(".vault-entry-sub").textContent()).toBe("3 个恢复码");
    await page.getByRole("button", { name: "复制第 2 个恢复码" }).click();
    await expect.poll(() => copies(page)).toEqual(["b2"]);
    await page.getByRole("button", { name: "复制全部" }).click();
    await expect.poll(() => lastToast(page)).toBe("已复制全部恢复码");
    expect((await copies(page))[1]).toBe("a1\nb2\nc3");

    const shown = () => page.locator(".panel-secret").allTextContents();
    expect(await shown()).toEqual([]);
    await page.getByRole("button", { name: "按住显示" }).hover();
    await page.mouse.down();
    expect(await shown()).toEqual(["a1", "b2", "c3"]);
    await page.mouse.up();
    expect(await shown()).toEqual([]);
    expect(errors).toEqual([]);
  });
});
