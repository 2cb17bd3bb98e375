// Importing a phrase table into a fresh vault in a plain browser, under the page's policy.
import { describe, expect, it } from "vitest";
import type { Locator } from "playwright-core";
import {
  buildWorkbook,
  padFirstSheet,
  sharedRunArchive,
  type WorkbookCell,
} from "../fixtures/workbook";
import { buildVault } from "../../page/vault/document";
import type { VaultItem } from "../../page/vault/types";
import { reachedAtCentre } from "./geometry";
import { useBrowser, type Page } from "./harness";
import { sealSeed, seedScript } from "./seed";

const e2e = useBrowser();

const header = ["标题", "沟通阶段", "具体场景", "核心动作", "英文即时消息", "中文对照", "使用备注"];

/** A workbook of phrase rows whose texts sit in the shared-string table. */
function phraseWorkbook(rows: string[][]): Buffer {
  const strings: string[] = [];
  const cells: WorkbookCell[] = [];
  [header, ...rows].forEach((values, index) => {
    values.forEach((value, column) => {
      strings.push(value);
      cells.push({
        ref: String.fromCharCode(65 + column) + (index + 1),
        v: strings.length - 1,
        t: "s",
      });
    });
  });
  return Buffer.from(
    buildWorkbook({ sheets: [{ name: "话术库", cells }], sharedStrings: strings }),
  );
}

const toastText = (page: Page) =>
  page.evaluate(() => {
    const spans = document.querySelectorAll(".toast-host .toast-text > span");
    return spans.length === 1 ? (spans[0]!.textContent ?? "") : spans.length === 0 ? "" : "…";
  });
const textOf = (locator: Locator) => locator.evaluate((el) => el.textContent ?? "");

/**
 * Types into the search box and clears it again until a toast shows, each key awaited in the box:
 * a page whose thread a read held would not answer, and the test would run out of time.
 */
async function typeUntilToast(page: Page): Promise<string> {
  const box = page.locator(".native-search input");
  for (;;) {
    const toast = await toastText(page);
    if (toast !== "") return toast;
    await box.press("a");
    await expect.poll(() => box.inputValue()).toBe("a");
    await box.press("Backspace");
    await expect.poll(() => box.inputValue()).toBe("");
  }
}

const deadlineScript = (ms: number) => `globalThis.quilletSheetReadDeadlineMs = ${ms};`;

async function pickSheet(page: Page, name: string, buffer: Buffer) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "导入话术表格" }).click();
  await (await chooser).setFiles({ name, mimeType: "application/octet-stream", buffer });
}

/** Picks a phrase table with the settings' 数据 tab, as the settings open from the sidebar. */
async function pickSheetInSettings(page: Page, buffer: Buffer) {
  await page.locator(".sidebar .nav-item", { hasText: "设置" }).click();
  const settings = page.getByRole("dialog", { name: "设置" });
  await settings.getByRole("tab", { name: "数据", exact: true }).click();
  const chooser = page.waitForEvent("filechooser");
  await settings.getByRole("button", { name: "选择表格…" }).click();
  await (
    await chooser
  ).setFiles({ name: "话术.xlsx", mimeType: "application/octet-stream", buffer });
}

describe("phrase-table import", () => {
  it("previews a workbook from the empty state and imports it into stage folders", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    await page.getByRole("button", { name: "导入话术表格" }).waitFor();
    const workbook = phraseWorkbook([
      ["t", "跟进", "回访", "问候", "Hi [Name], any news?", "您好", ""],
      ["t", "售后", "退款", "道歉", "Sorry about that.", "抱歉", "核实订单"],
      ["t", "闲聊", "天气", "寒暄", "Nice day!", "", ""],
    ]);
    await pickSheet(page, "话术.xlsx", workbook);

    const dialog = page.getByRole("dialog", { name: "导入话术表格" });
    await dialog.waitFor();
    expect(await textOf(dialog.locator(".sheet-file"))).toBe("话术.xlsx");
    const stats = await dialog
      .getByLabel("导入统计")
      .locator(".sheet-stat")
      .evaluateAll((nodes) => nodes.map((node) => node.textContent));
    expect(stats).toEqual(["读取3", "可导入2", "重复0", "错误1"]);
    expect(await textOf(dialog.getByLabel("需要跳过的行"))).toContain(
      "第 4 行：沟通阶段“闲聊”不是标准目录",
    );
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "关闭",
    );

    await dialog.getByRole("button", { name: "导入 2 条话术" }).click();
    await expect.poll(() => toastText(page)).toBe("已导入 2 条话术");
    expect(await dialog.count()).toBe(0);
    const folders = page.locator("[data-folder-list]");
    expect(await textOf(folders)).toContain("客户跟进");
    expect(await textOf(folders)).toContain("售后争议");
    expect(await page.locator("article.native-row").count()).toBe(2);

    // The vault was written encrypted: a reload shows the same rows.
    await page.reload();
    await page.locator("article.native-row").first().waitFor();
    expect(await page.locator("article.native-row").count()).toBe(2);
    expect(errors).toEqual([]);
  });

  it("leaves the picture view for the imported snippets when started from the settings there", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    page.setDefaultTimeout(5_000);
    await page.locator(".kind-switch button", { hasText: "图片" }).click();
    await page.getByText("还没有图片，先添加第一张").waitFor();
    await pickSheetInSettings(
      page,
      phraseWorkbook([["t", "跟进", "回访", "问候", "Any news?", "", ""]]),
    );
    const dialog = page.getByRole("dialog", { name: "导入话术表格" });
    await dialog.getByRole("button", { name: "导入 1 条话术" }).click();
    await expect.poll(() => toastText(page)).toBe("已导入 1 条话术");
    await page.locator("article.native-row").first().waitFor();
    expect(await page.getByText("还没有图片，先添加第一张").count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("shows the first imported row in place of the open row deep down the list", async () => {
    const rows: VaultItem[] = Array.from({ length: 30 }, (_, i) => ({
      id: "row-" + i,
      kind: "snippet",
      label: "Row " + i,
      secret: "Thanks for your order, we ship it today.",
      folder: "询盘接待",
      // Pinned rows stay first: the imported ones come after them.
      ...(i < 2 ? { pinned: true } : {}),
    }));
    const seed = await sealSeed(buildVault(rows, undefined, 1));
    const { page, errors } = await e2e.openApp({
      reducedMotion: "reduce",
      viewport: { width: 680, height: 620 },
      initScript: seedScript(seed),
    });
    const list = page.locator(".list-frame > .native-list");
    await list.locator("article.native-row").first().waitFor();
    await list.hover();
    await page.mouse.wheel(0, 5_000);
    await expect
      .poll(() => list.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1))
      .toBe(true);
    await page.getByRole("button", { name: "展开 Row 29" }).click();
    await page.locator(".native-row.selected").waitFor();

    await pickSheetInSettings(
      page,
      phraseWorkbook([
        ["t", "跟进", "回访", "问候", "Any news?", "", ""],
        ["t", "售后", "退款", "道歉", "Sorry about that.", "", ""],
      ]),
    );
    await page
      .getByRole("dialog", { name: "导入话术表格" })
      .getByRole("button", { name: "导入 2 条话术" })
      .click();
    await expect.poll(() => toastText(page)).toBe("已导入 2 条话术");
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);

    const imported = page.getByRole("button", { name: "展开 回访" });
    await expect
      .poll(async () => (await reachedAtCentre(imported)).map(([, reached]) => reached))
      .toEqual([true]);
    expect(await page.getByRole("button", { name: "已展开 Row 29" }).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("reads a workbook whose shared strings are above 512 KB without a blob: worker", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    await page.getByRole("button", { name: "导入话术表格" }).waitFor();
    const longNote = "请先核实库存，再回复客户。".repeat(50_000);
    const workbook = phraseWorkbook([
      ["t", "报价", "报价", "给价", "Our price is [Price].", "", longNote],
    ]);
    await pickSheet(page, "big.xlsx", workbook);
    const dialog = page.getByRole("dialog", { name: "导入话术表格" });
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "导入 1 条话术" }).click();
    await expect.poll(() => toastText(page)).toBe("已导入 1 条话术");
    expect(errors).toEqual([]);
  });

  it("refuses a small workbook padded to expand a thousandfold, and the page goes on", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    await page.getByRole("button", { name: "导入话术表格" }).waitFor();
    const table = phraseWorkbook([["t", "报价", "报价", "给价", "Our price is [Price].", "", ""]]);
    const padded = Buffer.from(padFirstSheet(table, " ".repeat(4 << 20)));
    await pickSheet(page, "padded.xlsx", padded);
    await expect
      .poll(() => toastText(page), { timeout: 20_000 })
      .toBe("无法读取这个表格文件，请确认它是有效的 XLSX 文件");
    expect(await page.getByRole("dialog").count()).toBe(0);

    // The same page still reads a sound table.
    await pickSheet(page, "话术.xlsx", table);
    await page.getByRole("dialog", { name: "导入话术表格" }).waitFor();
    expect(errors).toEqual([]);
  });

  const emptyRows = Buffer.from(
    padFirstSheet(buildWorkbook({ sheets: [{ name: "S", cells: [] }] }), "<row/>".repeat(2 ** 20)),
  );
  it.each([
    [
      "7,000 entries over one run of empty deflate blocks",
      Buffer.from(sharedRunArchive(7000, 100_000)),
      undefined,
      "无法读取这个表格文件，请确认它是有效的 XLSX 文件",
    ],
    [
      "2^20 empty rows, read through",
      emptyRows,
      600_000,
      "缺少必需列：标题、沟通阶段、具体场景、核心动作、英文即时消息、中文对照",
    ],
    [
      "2^20 empty rows, past a deadline that ends the reader",
      emptyRows,
      0,
      "无法读取这个表格文件，请确认它是有效的 XLSX 文件",
    ],
  ])(
    "%s: ends in its error while the page answers input",
    async (_case, file, deadline, message) => {
      const { page, errors } = await e2e.openApp({
        reducedMotion: "reduce",
        initScript: deadline === undefined ? [] : deadlineScript(deadline),
      });
      await page.getByRole("button", { name: "导入话术表格" }).waitFor();
      await pickSheet(page, "hostile.xlsx", file);
      expect(await typeUntilToast(page)).toBe(message);
      expect(await page.getByRole("dialog").count()).toBe(0);

      // A later pick is read by a new worker.
      await page.evaluate(() => (globalThis.quilletSheetReadDeadlineMs = undefined));
      const table = phraseWorkbook([
        ["t", "报价", "报价", "给价", "Our price is [Price].", "", ""],
      ]);
      await pickSheet(page, "话术.xlsx", table);
      await page.getByRole("dialog", { name: "导入话术表格" }).waitFor();
      expect(errors).toEqual([]);
    },
    // A busy machine reads a million rows slowly; the page stays answering all along.
    120_000,
  );

  it("refuses a file of another type with a toast", async () => {
    const { page, errors } = await e2e.openApp({ reducedMotion: "reduce" });
    await page.getByRole("button", { name: "导入话术表格" }).waitFor();
    await pickSheet(page, "notes.txt", Buffer.from("hello"));
    await expect.poll(() => toastText(page)).toBe("仅支持 XLSX 和 CSV 文件");
    expect(await page.getByRole("dialog").count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
