import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { doorLockRecord } from "../../page/crypto/testing/doorLock";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });

const picture = Buffer.from([1, 2, 3, 4]);
const pictureName = createHash("sha256").update(picture).digest("hex") + ".bin";
const payloadOf = (theme: string, blobs: unknown[]) => ({
  localStorage: { "quillet.theme": theme },
  indexedDB: {
    "quillet-images": {
      meta: [{ id: "settings", salt: "c2FsdA==" }, ...blobs.map(() => ({ id: "p1" }))],
      blobs,
    },
  },
});
const files = {
  "quillet-auto-2026-12-04.json": JSON.stringify({
    format: "quillet-auto-backup",
    version: 1,
    savedAt: 1,
    payload: payloadOf("light", []),
  }),
  "quillet-auto-2026-12-05.json": JSON.stringify({
    format: "quillet-auto-backup",
    version: 2,
    savedAt: 2,
    imageBytes: 2_000_000,
    payload: payloadOf("dark", [{ id: "p1", ciphertext: { $ref: pictureName, size: 4 } }]),
  }),
};

async function seed(page: Page, failedAt: number) {
  await page.evaluate(
    ([state, at]) => {
      sessionStorage.setItem("daily-test-files", state as string);
      localStorage.setItem("quillet.theme", "system");
      localStorage.setItem(
        "quillet.auto-backup.last-error",
        JSON.stringify({ at, reason: "space" }),
      );
    },
    [JSON.stringify({ files, pictures: { [pictureName]: picture.toString("base64") } }), failedAt],
  );
  await page.reload();
}

describe("daily backup rows", () => {
  it("show the newest day and the space note, then restore a chosen day after confirming", async () => {
    const { page, errors } = await e2e.openTestPage("daily", { path: "?items=5" });
    await seed(page, new Date(2026, 11, 6, 9).getTime());

    await page.getByText("每天自动存一份完整备份，保留最近 7 份；最近一份：12月5日").waitFor();
    await page
      .getByText(
        "最近一次自动备份没有成功（12月6日）：空间不够或内容太多，存不下。可以清理一下电脑空间，或用「完整备份」手动存一份。",
      )
      .waitFor();

    await page.getByRole("button", { name: "选择…" }).click();
    await page.getByRole("dialog", { name: "从自动备份恢复" }).waitFor();
    await poll(() => page.locator(".auto-backup-days button").allTextContents()).toEqual([
      "12月5日 · 1.9 MB",
      "12月4日 · 1 KB",
    ]);
    await page.getByRole("button", { name: /^12月5日/ }).click();
    await page
      .getByText(
        "继续会用 12月5日 的备份（含 1 张图片）替换现有的 5 条内容、0 张图片。替换前会先留一份现有内容，出错会自动恢复。",
      )
      .waitFor();
    await page.getByRole("button", { name: "确认替换" }).click();

    await poll(() => page.evaluate(() => sessionStorage.getItem("daily-test-loads"))).toBe("3");
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("dark");
    const restored = await page.evaluate(
      () =>
        new Promise<number[]>((resolve, reject) => {
          const request = indexedDB.open("quillet-images");
          request.onsuccess = () => {
            const get = request.result.transaction("blobs").objectStore("blobs").get("p1");
            get.onsuccess = () => resolve([...new Uint8Array(get.result.ciphertext)]);
            get.onerror = () => reject(get.error);
          };
        }),
    );
    expect(restored).toEqual([1, 2, 3, 4]);
    // The failure note is kept by the restore.
    await page.getByText(/^最近一次自动备份没有成功（12月6日）/).waitFor();
    expect(errors).toEqual([]);
  });

  it("ask for the account password before a day without the lock replaces a locked area", async () => {
    const { page } = await e2e.openTestPage("daily", { path: "?items=5" });
    const locked = {
      "quillet.account-lock.v1": doorLockRecord("账号页的密码-2026"),
      "quillet.vault-items.v1": "the stores as they are",
    };
    await page.evaluate((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, locked);
    await seed(page, Date.now());

    await page.getByRole("button", { name: "选择…" }).click();
    await page.getByRole("button", { name: /^12月4日/ }).click();
    await page.getByRole("button", { name: "确认替换" }).click();
    const step = page.getByRole("dialog", { name: "账号页已上锁" });
    await step
      .getByText("这份备份会替换账号页的内容和密码。先输入现在的账号页密码，才能恢复。")
      .waitFor();
    const field = step.getByLabel("账号页密码");
    await poll(() => field.evaluate((input) => input === document.activeElement)).toBe(true);
    await field.fill("not the password");
    await step.getByRole("button", { name: "确认替换" }).click();
    await poll(() => step.getByRole("alert").textContent()).toBe("密码不对，请再试一次");
    expect(await field.inputValue()).toBe("");

    await step.getByRole("button", { name: "取消" }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "没有输入账号页密码，这次没有恢复，现有内容没有改动。",
    );
    const stored = await page.evaluate(
      (keys) => keys.map((key) => localStorage.getItem(key)),
      Object.keys(locked),
    );
    expect(stored).toEqual(Object.values(locked));
    expect(await page.evaluate(() => sessionStorage.getItem("daily-test-loads"))).toBe("2");

    await page.getByRole("button", { name: "确认替换" }).click();
    await step.getByLabel("账号页密码").fill("账号页的密码-2026");
    await step.getByRole("button", { name: "确认替换" }).click();
    await poll(() => page.evaluate(() => sessionStorage.getItem("daily-test-loads"))).toBe("3");
    expect(await page.evaluate(() => localStorage.getItem("quillet.account-lock.v1"))).toBeNull();
    expect(await page.evaluate(() => localStorage.getItem("quillet.theme"))).toBe("light");
  });

  it("turns the daily backups off, and a damaged picture file makes its day unreadable", async () => {
    const { page } = await e2e.openTestPage("daily");
    await seed(page, Date.now());
    await page.getByRole("radio", { name: "关" }).click();
    expect(await page.evaluate(() => localStorage.getItem("quillet.auto-backup.enabled"))).toBe(
      "off",
    );
    await poll(() => page.getByText(/^最近一次自动备份没有成功/).count()).toBe(0);

    await page.evaluate((name) => {
      const state = JSON.parse(sessionStorage.getItem("daily-test-files")!);
      state.pictures[name] = btoa("\x01\x02\x03\x05");
      sessionStorage.setItem("daily-test-files", JSON.stringify(state));
    }, pictureName);
    await page.getByRole("button", { name: "选择…" }).click();
    await page.getByRole("button", { name: /^12月5日/ }).click();
    await poll(() => page.getByRole("alert").textContent()).toBe(
      "这份备份里有图片文件找不到或已损坏，现有内容没有改动",
    );
    await page.keyboard.press("Escape");
    await poll(() => page.getByRole("dialog").count()).toBe(0);
  });
});
