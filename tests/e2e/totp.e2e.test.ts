import QRCode from "qrcode";
import { describe, expect, it } from "vitest";
import { splitCode, totpCode } from "../../page/accounts";
import { desktopStubScript, type StubbedWindow } from "./desktopStub";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

/** A period start; the page's clock is held at chosen seconds after it. */
const PERIOD_START = 1_800_000_000_000;
const SECRET = "JBSWY3DPEHPK3PXP";
const LINK = `otpauth://totp/ACME:alice?secret=${SECRET}&issuer=Acme`;

const stubDesktop = desktopStubScript({ platform: "win32", members: ["copyText"] });

async function openPanel(path = "") {
  const opened = await e2e.openTestPage("totp", { initScript: stubDesktop, path });
  const { page } = opened;
  await page.clock.install({ time: PERIOD_START });
  await page.reload();
  await page.clock.setFixedTime(PERIOD_START + 10_000);
  return opened;
}

const lastToast = (page: Page) =>
  page.evaluate(() => (window as unknown as { totpToasts: string[] }).totpToasts.at(-1));
const copies = (page: Page) =>
  page.evaluate(() => (window as unknown as StubbedWindow).__stub.copiedTexts);
const errorLine = (page: Page) => page.locator(".totp-error");
const secretField = (page: Page) => page.getByLabel("密钥或链接");

async function pick(page: Page, name: string, buffer: Buffer) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "选二维码图片" }).click();
  await (await chooser).setFiles({ name, mimeType: "image/png", buffer });
}

describe("one-time-code panel", () => {
  it("adds a pasted secret, copies its code, refuses a duplicate and moves it to the trash", async () => {
    const { context, page, errors } = await openPanel();
    await page.getByText("还没有验证码。点右上角「新增」，粘贴密钥或 otpauth:// 链接。").waitFor();
    await page.getByRole("button", { name: "添加验证码" }).click();
    expect(await secretField(page).evaluate((field) => field === document.activeElement)).toBe(
      true,
    );
    expect(await secretField(page).getAttribute("placeholder")).toBe(
      "QZ7T NK4M RVA2 LCEW 或 otpauth://totp/…，也可以直接粘贴二维码截图",
    );
    // A real paste of text goes through unchanged.
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.evaluate(() => navigator.clipboard.writeText("jbsw y3dp-ehpk 3pxp=="));
    await page.keyboard.press("Control+V");
    expect(await secretField(page).inputValue()).toBe("jbsw y3dp-ehpk 3pxp==");
    await page.getByLabel("名称（可不填）").fill("  公司   邮箱 ");
    await page.getByRole("button", { name: "保存" }).click();

    const row = page.locator(".totp-row");
    await row.getByText("公司 邮箱").waitFor();
    const account = { secret: SECRET, digits: 6, period: 30, algorithm: "SHA1" as const };
    const code = await totpCode(account, PERIOD_START);
    await expect.poll(() => row.locator(".totp-code").textContent()).toBe(splitCode(code));
    expect(await row.getByRole("img").getAttribute("aria-label")).toBe("还剩 20 秒");

    await row.locator(".totp-main").click();
    await expect.poll(() => lastToast(page)).toBe("验证码已复制");
    await page.clock.setFixedTime(PERIOD_START + 26_000);
    await expect.poll(() => row.getByRole("img").getAttribute("aria-label")).toBe("还剩 4 秒");
    expect(await row.getAttribute("class")).toContain("urgent");
    await row.locator(".totp-main").click();
    await expect.poll(() => lastToast(page)).toBe("已复制，但这个码只剩 4 秒，来不及就等下一个");
    expect(await copies(page)).toEqual([code, code]);

    // The next period brings the next code.
    await page.clock.setFixedTime(PERIOD_START + 30_000);
    const next = await totpCode(account, PERIOD_START + 30_000);
    await expect.poll(() => row.locator(".totp-code").textContent()).toBe(splitCode(next));

    await page.getByRole("button", { name: "添加验证码" }).click();
    await secretField(page).fill(SECRET);
    await page.getByLabel("名称（可不填）").fill("公司 邮箱");
    await page.getByRole("button", { name: "保存" }).click();
    await expect.poll(() => errorLine(page).textContent()).toBe("这个账号已经添加过了");
    await secretField(page).press("End");
    await secretField(page).pressSequentially(" ");
    expect(await errorLine(page).count()).toBe(0);
    await page.getByRole("button", { name: "取消" }).click();

    await page.getByRole("button", { name: "删除 公司 邮箱" }).click();
    await page.getByRole("button", { name: "确认删除" }).click();
    await page.getByText("还没有验证码。", { exact: false }).waitFor();
    const stored = await page.evaluate(() =>
      (
        window as unknown as {
          totpPage: { storedAccounts(): Promise<Array<{ name: string; trashedAt?: number }>> };
        }
      ).totpPage.storedAccounts(),
    );
    expect(stored).toEqual([
      expect.objectContaining({ name: "公司 邮箱", trashedAt: PERIOD_START + 30_000 }),
    ]);
    expect(errors).toEqual([]);
  });

  it("keeps the code where it is while the copied mark shows, and the mark clear of the title", async () => {
    const { page } = await openPanel("?adding");
    await secretField(page).fill(LINK);
    await page.getByRole("button", { name: "保存" }).click();
    const row = page.locator(".totp-row");
    await expect.poll(() => row.locator(".totp-code").textContent()).toMatch(/^\d{3} \d{3}$/);
    // Clicked and measured inside the page, so the mark cannot have gone before it is measured.
    const layout = await row.evaluate(async (element) => {
      const box = (selector: string) => element.querySelector(selector)!.getBoundingClientRect();
      const before = box(".totp-code");
      element.querySelector<HTMLButtonElement>(".totp-main")!.click();
      while (!element.querySelector(".totp-copied")) {
        await new Promise((done) => requestAnimationFrame(done));
      }
      const code = box(".totp-code");
      const mark = box(".totp-copied");
      return {
        shift: [code.left - before.left, code.top - before.top],
        markBeforeCode: mark.right <= code.left,
        titleBeforeMark: box(".totp-title").right <= mark.left,
      };
    });
    expect(layout).toEqual({ shift: [0, 0], markBeforeCode: true, titleBeforeMark: true });
  });

  it("reads a link from a picked or pasted QR picture and names each failure", async () => {
    const { page, errors } = await openPanel("?adding");
    await secretField(page).waitFor();
    const blank = await page.screenshot({ clip: { x: 0, y: 0, width: 80, height: 80 } });

    await pick(page, "blank.png", blank);
    await expect.poll(() => errorLine(page).textContent()).toBe("没有找到二维码，请截得完整一些");
    await pick(page, "web.png", await QRCode.toBuffer("https://example.com/login"));
    await expect.poll(() => errorLine(page).textContent()).toBe("二维码里不是验证码，请换一张");
    await pick(page, "broken.png", Buffer.from("\x89PNG\r\n\x1a\nnot really"));
    await expect.poll(() => errorLine(page).textContent()).toBe("这张图片打不开");
    await pick(page, "code.png", await QRCode.toBuffer(LINK));
    await expect.poll(() => secretField(page).inputValue()).toBe(LINK);
    expect(await errorLine(page).count()).toBe(0);

    await secretField(page).fill("");
    const png = [...(await QRCode.toBuffer(LINK.replace("alice", "bob")))];
    const prevented = await secretField(page).evaluate((field, bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], "shot.png", { type: "image/png" }));
      const event = new ClipboardEvent("paste", {
        clipboardData: data,
        bubbles: true,
        cancelable: true,
      });
      field.dispatchEvent(event);
      return event.defaultPrevented;
    }, png);
    expect(prevented).toBe(true);
    await expect.poll(() => secretField(page).inputValue()).toBe(LINK.replace("alice", "bob"));

    await page.getByRole("button", { name: "保存" }).click();
    const row = page.locator(".totp-row");
    await row.getByText("Acme", { exact: true }).waitFor();
    expect(await row.locator(".totp-sub").textContent()).toBe("bob");
    expect(errors).toEqual([]);
  });
});
