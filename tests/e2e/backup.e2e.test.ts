import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import { fullBackupParts, sealFullBackup } from "../../page/backup/full/fullBackupFile";
import { doorLockRecord } from "../../page/crypto/testing/doorLock";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

// Key derivation at the real count and page reloads take a while in a busy run.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });

const PASSWORD = "eight ch";
const LEFTOVER_START = "上一次导入没有完成，导入前的内容还留着一份。";
const LEFTOVER_SETTINGS =
  LEFTOVER_START +
  "现在的设置和它不一样：放回去会把这些换回导入前的样子，导入之后存下的改动会丢掉。";

/** One picture in the stores the picture library keeps, plus two settings. */
function seedPage(page: Page) {
  return page.evaluate(async () => {
    localStorage.setItem("quillet.theme", "dark");
    localStorage.setItem("quillet.trash-retention-days", "30");
    const open = (name: string, stores: string[]) =>
      new Promise<IDBDatabase>((resolve, reject) => {
        const request = indexedDB.open(name, 1);
        request.onupgradeneeded = () => {
          for (const store of stores) request.result.createObjectStore(store, { keyPath: "id" });
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    const put = (db: IDBDatabase, store: string, records: unknown[]) =>
      new Promise<void>((resolve, reject) => {
        const tx = db.transaction(store, "readwrite");
        for (const record of records) tx.objectStore(store).put(record);
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
    const images = await open("quillet-images", ["meta", "blobs"]);
    await put(images, "meta", [
      { id: "settings", salt: "c2FsdA==" },
      { id: "p1", iv: "aXY=", ciphertext: "bWV0YQ==" },
    ]);
    await put(images, "blobs", [
      { id: "p1", iv: "aXY=", ciphertext: new Uint8Array([1, 2]).buffer },
    ]);
    images.close();
  });
}

const loads = (page: Page) =>
  page.evaluate(() => Number(sessionStorage.getItem("backup-test-loads")));

/** What a restore cut off after its safety copy leaves: the copy of these settings. */
function leaveSafetyCopy(page: Page, settings: Record<string, string>) {
  return page.evaluate(
    (localStorageCopy) =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.open("quillet-import-backup", 1);
        request.onupgradeneeded = () =>
          request.result.createObjectStore("backup", { keyPath: "id" });
        request.onsuccess = () => {
          const tx = request.result.transaction("backup", "readwrite");
          const payload = { localStorage: localStorageCopy, indexedDB: {} };
          tx.objectStore("backup").put({ id: "last", json: JSON.stringify(payload) });
          tx.oncomplete = () => {
            request.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    settings,
  );
}

describe("full backup dialog", () => {
  it("exports under an 8-character password and restores the file after a second confirmation", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=export" });
    await seedPage(page);
    await page.getByRole("dialog").waitFor();
    expect(await page.evaluate(() => document.activeElement?.getAttribute("role"))).toBe("dialog");

    const submit = page.getByRole("button", { name: "加密并导出" });
    await page.getByPlaceholder("至少 8 个字符，建议更长").fill("seven c");
    await page.getByPlaceholder("确认密码").fill("seven c");
    await submit.click();
    await poll(() => page.getByRole("alert").textContent()).toBe("密码至少需要 8 个字符");
    await page.getByPlaceholder("至少 8 个字符，建议更长").fill(PASSWORD);
    await submit.click();
    await poll(() => page.getByRole("alert").textContent()).toBe("两次输入的密码不一致");

    await page.getByPlaceholder("确认密码").fill(PASSWORD);
    const [download] = await Promise.all([page.waitForEvent("download"), submit.click()]);
    const today = new Date().toISOString().slice(0, 10);
    expect(download.suggestedFilename()).toBe(`quillet-full-backup-${today}.json`);
    await page.getByText(/^已导出：2 项设置，3 条加密记录/).waitFor();
    const path = await download.path();
    const file = JSON.parse(await readFile(path, "utf8")) as Record<string, unknown>;
    expect(Object.keys(file)).toEqual([
      "format",
      "version",
      "createdAt",
      "iterations",
      "salt",
      "iv",
      "ciphertext",
    ]);
    expect(file.iterations).toBe(600_000);

    await page.evaluate(() => {
      localStorage.setItem("quillet.theme", "light");
      localStorage.setItem("quillet.added-later", "1");
    });
    await page.goto(e2e.url("/__pages/backup/?mode=restore&items=12"));
    await page.locator('input[type="file"]').setInputFiles({
      name: download.suggestedFilename(),
      mimeType: "application/json",
      buffer: await readFile(path),
    });
    await poll(() => page.locator(".backup-file").textContent()).toBe(download.suggestedFilename());
    await page.getByPlaceholder("输入导出时设置的密码").fill(PASSWORD);
    await page.getByRole("button", { name: "验证并替换" }).click();
    await poll(() => page.getByRole("status").textContent()).toBe(
      "密码正确。继续会用文件里的内容（含 1 张图片）替换现有的 12 条内容、1 张图片，替换后不能撤销。",
    );
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("light");

    const before = await loads(page);
    await page.getByRole("button", { name: "确认替换" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(
      await page.evaluate(() => [
        localStorage.getItem("quillet.theme"),
        localStorage.getItem("quillet.added-later"),
      ]),
    ).toEqual(["dark", null]);
    expect(errors).toEqual([]);
  });

  it("asks for the account password before a file made before it replaces the account area", async () => {
    const { page } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    const lock = doorLockRecord("账号页的密码-2026");
    await page.evaluate((text) => localStorage.setItem("quillet.account-lock.v1", text), lock);
    const file = await sealFullBackup(
      { localStorage: { "quillet.theme": "dark" }, indexedDB: {} },
      PASSWORD,
    );
    await page.locator('input[type="file"]').setInputFiles({
      name: "before-the-password.json",
      mimeType: "application/json",
      buffer: Buffer.from(fullBackupParts(file).join("")),
    });
    await page.getByPlaceholder("输入导出时设置的密码").fill(PASSWORD);
    await page.getByRole("button", { name: "验证并替换" }).click();
    await page.getByRole("button", { name: "确认替换" }).click();
    const step = page.getByRole("dialog", { name: "账号页已上锁" });
    await step.getByRole("button", { name: "取消" }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "没有输入账号页密码，这次没有恢复，现有内容没有改动。",
    );
    expect(await page.evaluate(() => localStorage.getItem("quillet.account-lock.v1"))).toBe(lock);

    const before = await loads(page);
    await page.getByRole("button", { name: "确认替换" }).click();
    await step.getByLabel("账号页密码").fill("账号页的密码-2026");
    await step.getByRole("button", { name: "确认替换" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(await page.evaluate(() => localStorage.getItem("quillet.account-lock.v1"))).toBeNull();
  });

  it("refuses a version 2 file before any password is asked", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    const file = { format: "quillet-data-move", version: 2, createdAt: 1, iterations: 600000 };
    await page.locator('input[type="file"]').setInputFiles({
      name: "newer.json",
      mimeType: "application/json",
      buffer: Buffer.from(JSON.stringify(file)),
    });
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "这份备份的版本太新，请先更新 Quillett",
    );
    expect(await page.locator(".backup-file").textContent()).toBe("选择文件…");
    await page.getByRole("button", { name: "验证并替换" }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe("请先选择完整备份文件");
    expect(errors).toEqual([]);
  });

  it("offers a safety copy left by an interrupted restore, says what it replaces, and applies it", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    await page.evaluate(() => localStorage.setItem("quillet.theme", "light"));
    await leaveSafetyCopy(page, { "quillet.theme": "dark" });
    await page.reload();
    await page.getByText(LEFTOVER_SETTINGS).waitFor();
    const before = await loads(page);
    await page.getByRole("button", { name: "恢复导入前的内容" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("dark");
    await page.getByRole("dialog").waitFor();
    expect(await page.getByText(LEFTOVER_START).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("keeps today's records over a safety copy when asked, and restores again after", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    await page.evaluate(() => localStorage.setItem("quillet.theme", "light"));
    await leaveSafetyCopy(page, { "quillet.theme": "dark" });
    await page.reload();
    await page.getByText(LEFTOVER_SETTINGS).waitFor();
    expect(await page.getByRole("button", { name: "验证并替换" }).count()).toBe(0);
    const before = await loads(page);
    await page.getByRole("button", { name: "保留现在的内容" }).click();
    await page.getByRole("button", { name: "验证并替换" }).waitFor();
    expect(await page.getByText(LEFTOVER_START).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("light");
    expect(await loads(page)).toBe(before);
    // Gone for good: the next opening offers nothing.
    await page.reload();
    await page.getByRole("button", { name: "验证并替换" }).waitFor();
    expect(await page.getByText(LEFTOVER_START).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("drops a safety copy that holds what is stored now without a word", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    const stored = await page.evaluate(() => {
      localStorage.setItem("quillet.theme", "light");
      return Object.fromEntries(
        Object.keys(localStorage)
          .filter((key) => key.startsWith("quillet."))
          .map((key) => [key, localStorage.getItem(key) ?? ""]),
      );
    });
    await leaveSafetyCopy(page, stored);
    await page.reload();
    await page.getByRole("button", { name: "验证并替换" }).waitFor();
    expect(await page.getByText(LEFTOVER_START).count()).toBe(0);
    const left = await page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const request = indexedDB.open("quillet-import-backup", 1);
          request.onsuccess = () => {
            const count = request.result.transaction("backup").objectStore("backup").count();
            count.onsuccess = () => resolve(count.result);
          };
        }),
    );
    expect(left).toBe(0);
    expect(errors).toEqual([]);
  });

  it("puts a safety copy back over a lock set since only with the account password", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    const lock = doorLockRecord("账号页的密码-2026");
    // The copy from before the password: putting it back would open the area without it.
    await leaveSafetyCopy(page, { "quillet.theme": "dark" });
    await page.evaluate((text) => localStorage.setItem("quillet.account-lock.v1", text), lock);
    await page.reload();
    await page.getByText(LEFTOVER_START).waitFor();
    const before = await loads(page);
    await page.getByRole("button", { name: "恢复导入前的内容" }).click();
    const step = page.getByRole("dialog", { name: "账号页已上锁" });
    await step.getByRole("button", { name: "取消" }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "没有输入账号页密码，这次没有恢复，现有内容没有改动。",
    );
    expect(await page.evaluate(() => localStorage.getItem("quillet.account-lock.v1"))).toBe(lock);
    expect(await loads(page)).toBe(before);

    await page.getByRole("button", { name: "恢复导入前的内容" }).click();
    await step.getByLabel("账号页密码").fill("不是这个密码");
    await step.getByRole("button", { name: "确认替换" }).click();
    await poll(() => step.getByRole("alert").textContent()).toBe("密码不对，请再试一次");
    await step.getByLabel("账号页密码").fill("账号页的密码-2026");
    await step.getByRole("button", { name: "确认替换" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(
      await page.evaluate(() => [
        localStorage.getItem("quillet.account-lock.v1"),
        localStorage.getItem("quillet.theme"),
      ]),
    ).toEqual([null, "dark"]);
    expect(errors).toEqual([]);
  });

  it("puts back a safety copy holding the stored account area without asking", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    const lock = doorLockRecord("账号页的密码-2026");
    await page.evaluate((text) => localStorage.setItem("quillet.account-lock.v1", text), lock);
    await leaveSafetyCopy(page, { "quillet.theme": "dark", "quillet.account-lock.v1": lock });
    await page.reload();
    const before = await loads(page);
    await page.getByRole("button", { name: "恢复导入前的内容" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("dark");
    expect(errors).toEqual([]);
  });

  it("after a rollback that failed too, offers only putting the safety copy back", async () => {
    const { page, errors } = await e2e.openTestPage("backup", { path: "?mode=restore" });
    // A setting the backup lacks, which the replacement removes before its first write.
    await page.evaluate(() => {
      localStorage.setItem("quillet.theme", "light");
      localStorage.setItem("quillet.close-behavior", "taskbar");
    });
    await page.locator('input[type="file"]').setInputFiles({
      name: "full-backup-v1.json",
      mimeType: "application/json",
      buffer: await readFile(new URL("../fixtures/backup/full-backup-v1.json", import.meta.url)),
    });
    await page.getByPlaceholder("输入导出时设置的密码").fill("fixture password 1");
    await page.getByRole("button", { name: "验证并替换" }).click();
    await page.getByRole("status").waitFor();

    // Every write of local storage fails from now on: the replacement and the rollback alike.
    await page.evaluate(() => {
      const setItem = Storage.prototype.setItem;
      Object.assign(window, { restoreSetItem: () => (Storage.prototype.setItem = setItem) });
      Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
        if (this !== localStorage) return setItem.call(this, key, value);
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      };
    });
    await page.getByRole("button", { name: "确认替换" }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "导入中断了（磁盘空间不够），而且没能恢复原来的内容。请不要关闭这个窗口，马上联系管理员。",
    );
    await page.getByText("请先选择恢复导入前的内容，或保留现在的内容，之后才能再导入。").waitFor();
    expect(await page.getByRole("button", { name: /替换/ }).count()).toBe(0);

    await page.evaluate(() =>
      (window as unknown as { restoreSetItem: () => void }).restoreSetItem(),
    );
    const before = await loads(page);
    await page.getByRole("button", { name: "恢复导入前的内容" }).click();
    await poll(() => loads(page)).toBe(before + 1);
    expect(
      await page.evaluate(() => [
        localStorage.getItem("quillet.theme"),
        localStorage.getItem("quillet.close-behavior"),
      ]),
    ).toEqual(["light", "taskbar"]);
    await page.getByRole("button", { name: "验证并替换" }).waitFor();
    expect(errors).toEqual([]);
  });

  it("closes on Escape and on a press on the backdrop", async () => {
    const { page } = await e2e.openTestPage("backup", { path: "?mode=export" });
    await page.getByRole("dialog").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("#closed").waitFor();
    await page.reload();
    await page.getByRole("dialog").waitFor();
    await page.mouse.click(4, 4);
    await page.locator("#closed").waitFor();
  });
});
