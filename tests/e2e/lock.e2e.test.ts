import { describe, expect, it } from "vitest";
import { desktopStubScript, type StubbedWindow } from "./desktopStub";
import { screenshotPath, useBrowser, type Page } from "./harness";

const e2e = useBrowser();

interface LockTest {
  seedItems(): Promise<unknown>;
  listItems(keyText: string): Promise<unknown[]>;
  enable(password: string, email?: string): Promise<{ recoveryCode: string; dataKey: string }>;
  doorLock(password: string): Promise<void>;
  unlock(password: string): Promise<string | null>;
  status(): string;
}

declare global {
  interface Window {
    lockTest: LockTest;
    lockLog: unknown[][];
  }
}

const stubDesktop = desktopStubScript({ members: ["copyText"] });

const CODE_SHAPE = /^[A-Z2-9]{4}(-[A-Z2-9]{4}){4}$/;

/** Opens the test page empty, lets `prepare` set up storage, then shows the view. */
async function openLock(view: "lock" | "settings", prepare?: (page: Page) => Promise<void>) {
  const path = `?view=${prepare ? "none" : view}`;
  const opened = await e2e.openTestPage("lock", { path, initScript: stubDesktop });
  await opened.page.waitForFunction(() => "lockTest" in window);
  if (prepare) {
    await prepare(opened.page);
    await opened.page.goto(e2e.url(`/__pages/lock/?view=${view}`));
    await opened.page.waitForFunction(() => "lockTest" in window);
  }
  return opened;
}

const lockLog = (page: Page) => page.evaluate(() => window.lockLog);
const focusedLabel = (page: Page) =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label"));

describe("account password settings", () => {
  it("sets a password, shows the code until it is saved, and encrypts the stores", async () => {
    const { page, errors } = await openLock("settings", (p) =>
      p.evaluate(() => window.lockTest.seedItems()).then(() => undefined),
    );
    await page.getByRole("button", { name: "设置…" }).click();
    const form = page.getByRole("form", { name: "设置账号页密码" });
    await form.getByLabel("新密码（至少 8 位）").fill("一二三四五六七八");
    await form.getByLabel("再输入一次").fill("一二三四五六七八");
    await form.getByLabel("找回邮箱（可不填，服务器开通后用来重置）").fill(" me@mail.cn ");
    await form.getByRole("button", { name: "保存" }).click();

    const done = page.getByRole("button", { name: "完成" });
    await done.waitFor();
    expect(await done.isDisabled()).toBe(true);
    const code = (await page.locator(".account-lock-code").textContent()) ?? "";
    expect(code).toMatch(CODE_SHAPE);
    await page.screenshot({ path: await screenshotPath("account-password-code") });
    await page.getByRole("button", { name: "复制" }).click();
    expect(
      await page.evaluate(() => (window as unknown as StubbedWindow).__stub.copiedTexts),
    ).toEqual([code]);

    // Closing with the code on screen asks first; going back keeps the code.
    await page.getByRole("button", { name: "关闭设置" }).click();
    const confirm = page.getByRole("alertdialog", { name: "恢复码还没保存，确定关闭吗？" });
    await confirm.waitFor();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("回去保存");
    await confirm.getByRole("button", { name: "回去保存" }).click();
    expect(await confirm.count()).toBe(0);

    await page.getByRole("checkbox", { name: "我已经把恢复码保存好了" }).check();
    await done.click();
    await page.getByText("已设置：账号数据用这个密码加密", { exact: false }).waitFor();
    await page.getByText("设密码前的备份").waitFor();

    const log = await lockLog(page);
    const changed = log.find((entry) => entry[0] === "changed") ?? [];
    expect(changed[1]).toBe("encrypted");
    const dataKey = changed[2] as string;
    expect(dataKey).toHaveLength(44);
    expect(log.filter((entry) => entry[0] === "code-showing")).toEqual([
      ["code-showing", false],
      ["code-showing", true],
      ["code-showing", false],
    ]);
    expect(await page.evaluate(() => window.lockTest.unlock("一二三四五六七八"))).toBe(dataKey);
    expect(await page.evaluate((key) => window.lockTest.listItems(key), dataKey)).toEqual([
      { id: "login-1", name: "Mail" },
    ]);

    // Without a code on screen the dialog closes at once; the rows then report no code.
    await page.getByRole("button", { name: "关闭设置" }).click();
    expect((await lockLog(page)).slice(-2)).toEqual([["closed"], ["code-showing", false]]);
    expect(errors).toEqual([]);
  });

  // Each row breaks a later rule too: the first one in the form's order is reported.
  it.each<[string, string, Record<string, string>, string]>([
    ["none", "设置…", { "新密码（至少 8 位）": "short", 再输入一次: "other" }, "密码至少 8 位"],
    ["door", "加密…", { 现在的密码: "wrong", "新密码（至少 8 位）": "short" }, "现在的密码不对"],
    [
      "encrypted",
      "修改…",
      { 现在的密码: "first password", "新密码（至少 8 位）": "long enough", 再输入一次: "x" },
      "两次输入的密码不一样",
    ],
    ["encrypted", "新恢复码…", { 现在的密码: "wrong" }, "现在的密码不对"],
    ["encrypted", "关闭…", { 现在的密码: "wrong" }, "现在的密码不对"],
  ])(
    "in mode %s, %s checks in order and clears on cancel",
    async (mode, opener, fields, message) => {
      const { page, errors } = await openLock("settings", async (p) => {
        if (mode === "door") await p.evaluate(() => window.lockTest.doorLock("door password"));
        if (mode === "encrypted") await p.evaluate(() => window.lockTest.enable("first password"));
      });
      await page.getByRole("button", { name: opener }).click();
      const form = page.locator("form.account-lock-panel");
      for (const [label, value] of Object.entries(fields)) {
        await form.getByLabel(label, { exact: true }).fill(value);
      }
      await form.locator("button[type=submit]").click();
      await expect.poll(() => form.getByRole("alert").textContent()).toBe(message);

      await form.getByRole("button", { name: "取消" }).click();
      await page.getByRole("button", { name: opener }).click();
      for (const label of Object.keys(fields)) {
        expect(await form.getByLabel(label, { exact: true }).inputValue()).toBe("");
      }
      expect(errors).toEqual([]);
    },
  );

  it("keeps Escape inside a form away from the host dialog", async () => {
    const { page, errors } = await openLock("settings");
    await page.getByRole("button", { name: "设置…" }).click();
    const field = page.getByLabel("新密码（至少 8 位）");
    await field.focus();
    await page.keyboard.press("Escape");
    expect(await field.isVisible()).toBe(true);
    expect(await lockLog(page)).not.toContainEqual(["host-escape"]);

    await page.getByRole("button", { name: "取消" }).click();
    await page.getByRole("button", { name: "设置…" }).focus();
    await page.keyboard.press("Escape");
    expect(await lockLog(page)).toContainEqual(["host-escape"]);
    expect(errors).toEqual([]);
  });
});

describe("lock screen", () => {
  it("empties the field on a wrong password, then renews an unconfirmed code", async () => {
    let first = "";
    const { page, errors } = await openLock("lock", async (p) => {
      first = (await p.evaluate(() => window.lockTest.enable("correct password"))).recoveryCode;
    });
    const field = page.getByLabel("账号页密码");
    await expect.poll(() => focusedLabel(page)).toBe("账号页密码");
    await field.fill("wrong password");
    await field.press("Enter");
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("密码不对，请再试一次");
    expect(await field.inputValue()).toBe("");
    await expect.poll(() => focusedLabel(page)).toBe("账号页密码");
    await field.pressSequentially("c");
    expect(await page.getByRole("alert").count()).toBe(0);

    await field.fill("correct password");
    await page.getByRole("button", { name: "打开" }).click();
    await page.getByText("请保存好新的恢复码").waitFor();
    const renewed = (await page.locator(".account-lock-code").textContent()) ?? "";
    await page.screenshot({ path: await screenshotPath("lock-screen-renewed-code") });
    expect(renewed).toMatch(CODE_SHAPE);
    expect(renewed).not.toBe(first);
    const done = page.getByRole("button", { name: "完成" });
    expect(await done.isDisabled()).toBe(true);
    await page.getByRole("checkbox").check();
    await done.click();
    await page.getByText("unlocked").waitFor();
    const dataKey = await page.evaluate(() => window.lockTest.unlock("correct password"));
    expect(await lockLog(page)).toEqual([["unlock", dataKey]]);
    expect(errors).toEqual([]);
  });

  it.each<["lock" | "settings", string]>([
    ["lock", "unlocked"],
    ["settings", "已设置：账号数据用这个密码加密"],
  ])(
    "in the %s view keeps the code on screen while its confirmation cannot be stored",
    async (view, after) => {
      const { page, errors } = await openLock(view, async (p) => {
        if (view === "lock") await p.evaluate(() => window.lockTest.enable("correct password"));
      });
      if (view === "lock") {
        await page.getByLabel("账号页密码").fill("correct password");
        await page.getByRole("button", { name: "打开" }).click();
      } else {
        await page.getByRole("button", { name: "设置…" }).click();
        const form = page.getByRole("form", { name: "设置账号页密码" });
        await form.getByLabel("新密码（至少 8 位）").fill("correct password");
        await form.getByLabel("再输入一次").fill("correct password");
        await form.getByRole("button", { name: "保存" }).click();
      }
      await page.getByRole("checkbox", { name: "我已经把恢复码保存好了" }).check();
      await page.evaluate(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key: string, value: string) {
          if (key === "quillet.account-lock.v1")
            throw new DOMException("full", "QuotaExceededError");
          setItem.call(this, key, value);
        };
        Object.assign(window, { restoreSetItem: () => (Storage.prototype.setItem = setItem) });
      });
      await page.getByRole("button", { name: "完成" }).click();
      // A quota failure is told as the full storage it is.
      await expect
        .poll(() => page.getByRole("alert").textContent())
        .toBe("存储空间满了，请清空回收站或删掉不用的内容");
      expect(await page.locator(".account-lock-code").count()).toBe(1);

      await page.evaluate(() => (window as unknown as { restoreSetItem(): void }).restoreSetItem());
      await page.getByRole("button", { name: "完成" }).click();
      await page.getByText(after, { exact: false }).waitFor();
      expect(
        await page.evaluate(() => JSON.parse(localStorage["quillet.account-lock.v1"])),
      ).toMatchObject({
        codeShown: true,
      });
      expect(errors).toEqual([]);
    },
  );

  it("resets the password with the recovery code typed loosely", async () => {
    let code = "";
    const { page, errors } = await openLock("lock", async (p) => {
      code = (await p.evaluate(() => window.lockTest.enable("first password", "me@mail.cn")))
        .recoveryCode;
    });
    await page.getByRole("button", { name: "忘记密码" }).click();
    await page.getByText("也可以向 m***@mail.cn 发一封重置邮件。").waitFor();
    await page.getByRole("button", { name: "发送重置邮件" }).click();
    await page.getByText("找回功能需要服务器，部署后开通。").waitFor();
    await page.screenshot({ path: await screenshotPath("lock-screen-recovery") });

    await page.getByLabel("恢复码").fill(code.toLowerCase().replaceAll("-", " "));
    await page.getByLabel("新密码（至少 8 位）").fill("second password");
    await page.getByLabel("再输入一次").fill("second passwrd");
    const reset = page.getByRole("button", { name: "用恢复码重设密码" });
    await reset.click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("两次输入的密码不一样");
    await page.getByLabel("再输入一次").fill("second password");
    await reset.click();
    await page.getByText("unlocked").waitFor();

    const dataKey = await page.evaluate(() => window.lockTest.unlock("second password"));
    expect(dataKey).toHaveLength(44);
    expect(await lockLog(page)).toEqual([["unlock", dataKey]]);
    expect(await page.evaluate(() => window.lockTest.unlock("first password"))).toBeNull();
    expect(errors).toEqual([]);
  });

  it("opens a door lock with its password and no key", async () => {
    const { page, errors } = await openLock("lock", (p) =>
      p.evaluate(() => window.lockTest.doorLock("door password")),
    );
    await page.getByRole("button", { name: "忘记密码" }).click();
    await page.getByText("你没有设置找回邮箱，暂时无法重置。").waitFor();
    expect(await page.getByLabel("恢复码").count()).toBe(0);
    await page.getByLabel("账号页密码").fill("door password");
    await page.getByLabel("账号页密码").press("Enter");
    await page.getByText("unlocked").waitFor();
    expect(await lockLog(page)).toEqual([["unlock", null]]);
    expect(errors).toEqual([]);
  });
});
