import { describe, expect, it } from "vitest";
import { nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";

const e2e = useBrowser();

async function openEditor(options: OpenOptions = {}): Promise<{ page: Page; errors: string[] }> {
  const opened = await e2e.openTestPage("list", {
    viewport: { width: 1000, height: 900 },
    ...options,
  });
  await opened.page.locator(".native-row").first().waitFor();
  await opened.page.locator("#new-item").click();
  await opened.page.getByRole("region", { name: "添加话术" }).waitFor();
  return opened;
}

const listLog = (page: Page) =>
  page.evaluate(() => [...(window as unknown as { listLog: unknown[][] }).listLog]);
const entries = async (page: Page, kind: string) =>
  (await listLog(page)).filter((entry) => entry[0] === kind);

const editor = (page: Page) => page.locator(".inline-editor");
const field = (page: Page, label: string) => editor(page).getByLabel(label, { exact: false });

async function selectInText(page: Page, text: string) {
  await field(page, "话术内容").evaluate((area, wanted) => {
    const element = area as HTMLTextAreaElement;
    const at = element.value.indexOf(wanted);
    element.focus();
    element.setSelectionRange(at, at + wanted.length);
  }, text);
}

describe("item editor", () => {
  it("opens with the title focused, saves and copies the typed text once saved", async () => {
    const { page, errors } = await openEditor();
    expect(
      await page.evaluate(() => (document.activeElement as HTMLInputElement).placeholder),
    ).toBe("例如 售后夸赞");
    const save = editor(page).getByRole("button", { name: "保存并复制" });
    expect(await save.isDisabled()).toBe(true);
    await page.keyboard.type("欢迎");
    await field(page, "话术内容").fill("Hi [Name], welcome!");
    expect(await editor(page).locator(".editor-hint").last().textContent()).toBe(
      "高亮块：Name。复制时可以在这些位置填写。",
    );
    await save.click();
    await expect.poll(() => entries(page, "did-copy")).toHaveLength(1);
    const [, payload] = (await entries(page, "save"))[0] as [string, Record<string, unknown>];
    expect(payload).toMatchObject({
      label: "欢迎",
      secret: "Hi [Name], welcome!",
      kind: "snippet",
      folder: "询盘接待",
    });
    expect((payload.snippetMeta as { placeholders: string[] }).placeholders).toEqual(["Name"]);
    // The blocks stay unfilled in the copied text.
    expect(await entries(page, "editor-copy")).toEqual([["editor-copy", "Hi [Name], welcome!"]]);
    expect(await editor(page).count()).toBe(0);
    expect(await page.locator('.native-list > [data-sort-id="new"]').count()).toBe(1);
    expect(errors).toEqual([]);
  });

  it("a plain save copies nothing; a text of only spaces may be saved, an empty one not", async () => {
    const { page } = await openEditor();
    await page.keyboard.type("空白");
    const save = editor(page).getByRole("button", { name: "保存", exact: true });
    expect(await save.isDisabled()).toBe(true);
    await field(page, "话术内容").fill("   ");
    expect(await save.isDisabled()).toBe(false);
    await save.click();
    await expect.poll(() => entries(page, "save")).toHaveLength(1);
    expect(await entries(page, "editor-copy")).toEqual([]);
  });

  it.each([
    ["fail", "保存失败，当前内容仍保留，请重试"],
    ["quota", "存储空间满了，请清空回收站或删掉不用的内容"],
  ])("a %s save keeps the editor open with its message", async (mode, message) => {
    const { page } = await openEditor({ path: `?save=${mode}` });
    await page.keyboard.type("标题");
    await field(page, "话术内容").fill("Text");
    await editor(page).getByRole("button", { name: "保存并复制" }).click();
    await expect.poll(() => editor(page).getByRole("alert").textContent()).toBe(message);
    expect(await field(page, "话术内容").inputValue()).toBe("Text");
    expect(await entries(page, "editor-copy")).toEqual([]);
    expect(await editor(page).getByRole("button", { name: "保存并复制" }).isDisabled()).toBe(false);
  });

  it("holds fields to their limits", async () => {
    const { page } = await openEditor();
    await page.keyboard.type("题".repeat(70));
    expect((await field(page, "标题").inputValue()).length).toBe(60);
    const summary = field(page, "小提示");
    await summary.fill("😀".repeat(45));
    expect([...(await summary.inputValue())]).toHaveLength(40);
  });

  it.each([
    ["a", "先选中一段文字，再设为高亮", ""],
    ["a [b", "选中的文字里不能有方括号或换行", ""],
    ["x".repeat(41), "高亮的文字最多 40 个字", ""],
    ["in", "这里已经是高亮块了", "[in]"],
  ])("refuses to highlight %s", async (selection, message, prefix) => {
    const { page } = await openEditor();
    const text = prefix + " a [b " + "x".repeat(41);
    await field(page, "话术内容").fill(text);
    if (selection === "a") {
      await field(page, "话术内容").evaluate((area) => {
        (area as HTMLTextAreaElement).setSelectionRange(2, 2);
      });
    } else await selectInText(page, selection);
    await editor(page).getByRole("button", { name: "设为高亮" }).click();
    expect(await editor(page).locator(".editor-hint.error").textContent()).toBe(message);
    expect(await field(page, "话术内容").inputValue()).toBe(text);
  });

  it("wraps a selection without its spaces, unwraps it again, and keeps the focus in the text", async () => {
    const { page } = await openEditor();
    await field(page, "话术内容").fill("Dear  Ann , thanks");
    await selectInText(page, " Ann ");
    await editor(page).getByRole("button", { name: "设为高亮" }).click();
    await nextFrames(page);
    const area = field(page, "话术内容");
    expect(await area.inputValue()).toBe("Dear  [Ann] , thanks");
    const selection = () =>
      area.evaluate((el) => {
        const element = el as HTMLTextAreaElement;
        return [
          document.activeElement === element,
          element.value.slice(element.selectionStart, element.selectionEnd),
        ];
      });
    expect(await selection()).toEqual([true, "[Ann]"]);
    await editor(page).getByRole("button", { name: "取消高亮" }).click();
    await nextFrames(page);
    expect(await area.inputValue()).toBe("Dear  Ann , thanks");
    expect(await selection()).toEqual([true, "Ann"]);
  });

  it("keeps its working copy while the list is re-mounted, and Escape discards it", async () => {
    const { page } = await openEditor();
    await page.keyboard.type("草稿");
    await field(page, "话术内容").fill("draft text");
    await page.locator("#rekey").click();
    await nextFrames(page);
    expect(await field(page, "标题").inputValue()).toBe("草稿");
    expect(await field(page, "话术内容").inputValue()).toBe("draft text");
    await field(page, "话术内容").focus();
    await page.keyboard.press("Escape");
    expect(await editor(page).count()).toBe(0);
    await page.locator("#new-item").click();
    expect(await field(page, "标题").inputValue()).toBe("");
  });

  it("without an AI polish says so and organize tidies by rule, with undo", async () => {
    const { page } = await openEditor();
    const area = field(page, "话术内容");
    await area.fill("Hello ,  world");
    await editor(page).getByRole("button", { name: "AI 润色" }).click();
    await expect
      .poll(() => editor(page).locator(".editor-ai-notice").textContent())
      .toBe("还没有可用的 AI：请在 设置 → AI 里填写自己的接口，才能润色；「AI 整理」仍可使用");
    await editor(page).getByRole("button", { name: "AI 整理" }).click();
    await expect.poll(() => editor(page).locator(".editor-ai-notice").textContent()).toBe("已整理");
    expect(await area.inputValue()).not.toBe("Hello ,  world");
    await editor(page).getByRole("button", { name: "撤销" }).click();
    expect(await area.inputValue()).toBe("Hello ,  world");
    expect(await editor(page).locator(".editor-ai-notice").count()).toBe(0);
  });

  it("drops an AI result for a text that changed meanwhile", async () => {
    const { page } = await openEditor({ path: "?ai=held" });
    const release = () => page.evaluate(() => (window as { releaseAi?: () => void }).releaseAi?.());
    const area = field(page, "话术内容");
    await area.fill("first");
    await editor(page).getByRole("button", { name: "AI 润色" }).click();
    expect(await editor(page).getByRole("button", { name: "润色中…" }).isDisabled()).toBe(true);
    await area.fill("second");
    await release();
    await expect.poll(() => editor(page).getByRole("button", { name: "AI 润色" }).count()).toBe(1);
    expect(await area.inputValue()).toBe("second");
    expect(await editor(page).locator(".editor-ai-notice").count()).toBe(0);
    await editor(page).getByRole("button", { name: "AI 润色" }).click();
    await release();
    await expect.poll(() => area.inputValue()).toBe("SECOND");
    expect(await editor(page).locator(".editor-ai-notice").textContent()).toBe("已润色");
  });

  it("edits an existing snippet in place of its row", async () => {
    const { page } = await openEditor({ path: "?expand=s3" });
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "编辑", exact: true }).click();
    const section = page.getByRole("region", { name: "编辑 感谢" });
    await section.waitFor();
    expect(await section.locator(".editor-snippet-number").textContent()).toBe("#003");
    expect(await page.locator(".native-row.editing").getAttribute("class")).toContain(
      "snippet-row",
    );
    // A snippet with snippet data saves through "保存" only.
    expect(await section.getByRole("button", { name: "保存并复制" }).count()).toBe(0);
    await field(page, "核心动作").fill("  道谢  ");
    await section.getByRole("button", { name: "保存", exact: true }).click();
    await expect.poll(() => entries(page, "save")).toHaveLength(1);
    const [, payload] = (await entries(page, "save"))[0] as [string, Record<string, unknown>];
    expect(payload).toMatchObject({ label: "感谢", summary: "道谢" });
  });
});
