// Secure backups of one kind in a browser: the export dialog on a page of its own, and the
// import of a backup file from the app's empty state.
import { readFile } from "node:fs/promises";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

const fixtures = resolve(import.meta.dirname, "../fixtures/backup");
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });
const PASSWORD = "eight ch";

/** Counts key derivations, so a test can tell that nothing was encrypted. */
function countDerivations() {
  const subtle = crypto.subtle;
  const derive = subtle.deriveKey.bind(subtle);
  Object.assign(window, { __derivations: 0 });
  subtle.deriveKey = (...args: Parameters<SubtleCrypto["deriveKey"]>) => {
    (window as unknown as { __derivations: number }).__derivations += 1;
    return derive(...args);
  };
}
const derivations = (page: Page) =>
  page.evaluate(() => (window as unknown as { __derivations: number }).__derivations);

describe("secure backup", () => {
  it("refuses a 7-character password before encrypting, then downloads the snippet backup", async () => {
    const { page, errors } = await e2e.openTestPage("secure-backup", {
      initScript: countDerivations,
    });
    const dialog = page.getByRole("dialog", { name: "导出话术备份" });
    await dialog.waitFor();
    const password = page.getByPlaceholder("至少 8 个字符");
    expect(await password.evaluate((el) => el === document.activeElement)).toBe(true);
    const before = await derivations(page);

    await password.fill("seven c");
    await page.getByPlaceholder("确认备份密码").fill("seven c");
    await page.getByRole("button", { name: "加密并导出" }).click();
    await poll(() => dialog.getByRole("alert").textContent()).toBe("备份密码至少需要 8 个字符");
    expect(await derivations(page)).toBe(before);

    await password.fill(PASSWORD);
    await page.getByPlaceholder("确认备份密码").fill(PASSWORD);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "加密并导出" }).click(),
    ]);
    const today = new Date().toISOString().slice(0, 10);
    expect(download.suggestedFilename()).toBe(`quillet-snippets-${today}.json`);
    await page.locator("#closed").waitFor();
    expect(await page.locator("#toast").textContent()).toBe("话术备份已导出");
    const file = JSON.parse(await readFile(await download.path(), "utf8")) as Record<
      string,
      unknown
    >;
    expect(Object.keys(file)).toEqual(["format", "version", "scope", "createdAt", "envelope"]);
    expect(file.scope).toBe("snippet");
    expect(errors).toEqual([]);
  });

  it("merges a backup file picked from the empty state", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "导入备份" }).click();
    await (await chooser).setFiles(resolve(fixtures, "secure-v3-snippet.json"));

    const dialog = page.getByRole("dialog", { name: "导入备份" });
    await dialog.waitFor();
    await dialog.getByPlaceholder("输入导出时设置的密码").fill("wrong password");
    await dialog.getByRole("button", { name: "验证并合并" }).click();
    await poll(() => dialog.getByRole("alert").textContent()).toBe(
      "备份密码不正确，或文件已经损坏",
    );

    await dialog.getByPlaceholder("输入导出时设置的密码").fill("secure fixture 1");
    await dialog.getByRole("button", { name: "验证并合并" }).click();
    await poll(() => dialog.count()).toBe(0);
    await poll(() => page.locator("article.native-row").count()).toBe(2);
    expect(await page.locator("[data-folder-list]").textContent()).toContain("自定义");

    // The file input was emptied: the same file can be picked again, and is a duplicate now.
    const again = page.waitForEvent("filechooser");
    await page
      .locator("[data-backup-input]")
      .evaluate((input) => (input as HTMLInputElement).click());
    await (await again).setFiles(resolve(fixtures, "secure-v3-snippet.json"));
    await dialog.getByPlaceholder("输入导出时设置的密码").fill("secure fixture 1");
    await dialog.getByRole("button", { name: "验证并合并" }).click();
    await poll(() => dialog.count()).toBe(0);
    expect(await page.locator("article.native-row").count()).toBe(2);
    expect(errors).toEqual([]);
  });
});
