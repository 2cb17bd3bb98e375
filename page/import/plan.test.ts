import Papa from "papaparse";
import { describe, expect, it } from "vitest";
import { buildWorkbook, rowCells } from "../../tests/fixtures/workbook";
import type { VaultItem } from "../vault/types";
import { REQUIRED_COLUMNS } from "./messages";
import { planSheetImport, withSheetImport } from "./plan";
import { chooseSnippetSheet, columnTitles, readSnippetSheet, type SheetRecord } from "./records";
import { needsVerification, parseRequiredInputs, rowToSnippet } from "./rowMapping";

const header = [...REQUIRED_COLUMNS, "产品/业务", "使用备注", "可替换变量"];

function record(values: Partial<Record<string, string>>): SheetRecord {
  return {
    标题: "t",
    沟通阶段: "询盘接待",
    具体场景: "问候",
    核心动作: "打招呼",
    英文即时消息: "Hello",
    中文对照: "你好",
    ...values,
  } as SheetRecord;
}

let counter = 0;
const nextId = () => "id-" + ++counter;

describe("planSheetImport", () => {
  it("labels repeated scenes, skips duplicates of the vault and of earlier rows, and counts", () => {
    counter = 0;
    const trashed: VaultItem = {
      id: "old",
      kind: "snippet",
      label: "报价",
      secret: "Price is [Price]",
      deletedAt: 5,
    };
    const note: VaultItem = { id: "n", label: "回访", secret: "Welcome" };
    const plan = planSheetImport(
      [
        record({ 具体场景: "问候", 核心动作: "首次", 英文即时消息: "Hi" }),
        record({ 具体场景: "问候", 核心动作: "再次", 英文即时消息: "Hi again" }),
        record({ 具体场景: "问候", 核心动作: "首次", 英文即时消息: "Hi" }),
        record({ 具体场景: "报价", 沟通阶段: "报价", 英文即时消息: "Price is [Price]" }),
        record({ 具体场景: "回访", 沟通阶段: " 跟进 ", 英文即时消息: "Welcome" }),
        record({ 沟通阶段: "闲聊" }),
        record({ 英文即时消息: "  " }),
        record({ 核心动作: "" }),
      ],
      [trashed, note],
      nextId,
      1000,
    );
    expect(plan).toMatchObject({
      totalCount: 8,
      importableCount: 3,
      duplicateCount: 2,
      errorCount: 3,
      folders: ["询盘接待", "客户跟进"],
      errors: [
        "第 7 行：沟通阶段“闲聊”不是标准目录",
        "第 8 行：英文即时消息不能为空",
        "第 9 行：沟通阶段、具体场景和核心动作不能为空",
      ],
    });
    expect(plan.items.map((item) => [item.id, item.label, item.folder, item.createdAt])).toEqual([
      ["id-1", "问候 · 首次", "询盘接待", 1000],
      ["id-2", "问候 · 再次", "询盘接待", 1000],
      ["id-3", "回访", "客户跟进", 1000],
    ]);
    expect(plan.items[2].updatedAt).toBe(1000);
  });

  it("puts the planned items in front and adds only missing stage folders", () => {
    const plan = planSheetImport(
      [record({}), record({ 沟通阶段: "售后", 具体场景: "退款" })],
      [],
      nextId,
      0,
    );
    const old: VaultItem = { id: "old", kind: "snippet", label: "x", secret: "y" };
    const data = withSheetImport(
      { items: [old], folders: { snippet: ["询盘接待"], secret: ["私人"] }, nextSnippetNumber: 1 },
      plan,
    );
    expect(data.items.map((item) => item.label)).toEqual(["问候", "退款", "x"]);
    expect(data.folders).toEqual({ snippet: ["询盘接待", "售后争议"], secret: ["私人"] });
  });

  it("numbers rows from the sheet rows when it has them", () => {
    const plan = planSheetImport([record({ 英文即时消息: "" })], [], nextId, 0, [12]);
    expect(plan.errors).toEqual(["第 12 行：英文即时消息不能为空"]);
  });
});

describe("rowToSnippet", () => {
  it("builds the snippet and its structured data", () => {
    const result = rowToSnippet(
      record({
        沟通阶段: "报价成交",
        具体场景: " 报价 ",
        核心动作: "给出价格",
        英文即时消息: "Hi [Name], the price is [Price].",
        中文对照: "[名字]您好，价格是[价格]。",
        "产品/业务": "Mink lash box",
        使用备注: "发送前确认价格",
        可替换变量: "[name], 币种；[币种]|Lead time",
      }),
      4,
    );
    expect(result).toEqual({
      sourceRow: 4,
      item: {
        label: "报价",
        secret: "Hi [Name], the price is [Price].",
        note: "",
        color: "#ffcfa8",
        kind: "snippet",
        summary: "给出价格",
        folder: "报价成交",
        pinned: false,
        snippetMeta: {
          stage: "报价成交",
          scene: "报价",
          action: "给出价格",
          productGroups: ["睫毛", "包装/Logo"],
          rawProduct: "Mink lash box",
          chineseText: "[名字]您好，价格是[价格]。",
          placeholders: ["Name", "Price", "名字", "价格"],
          requiredInputs: ["币种", "Lead time"],
          usageNote: "发送前确认价格",
          requiresVerification: true,
          sourceRow: 4,
        },
      },
    });
  });

  it.each([
    ["", []],
    ["[价格], 币种；价格", ["价格", "币种"]],
    [" a 、\nb\r\n|c;;A", ["a", "b", "c"]],
    ["[[x]]", ["[x]"]],
  ])("reads the inputs %j as %j", (text, names) => {
    expect(parseRequiredInputs(text)).toEqual(names);
  });

  it.each([
    ["请核实", [], true],
    ["确认后再发地址", [], true],
    ["确认\n地址", [], false],
    ["库存紧张", [], true],
    ["礼貌用语", ["Shipping Cost"], true],
    ["礼貌用语", ["name"], false],
  ])("note %j with inputs %j needs verification: %s", (note, inputs, expected) => {
    expect(needsVerification(note, inputs)).toBe(expected);
  });
});

describe("readSnippetSheet", () => {
  const csv = (rows: string[][]) => new TextEncoder().encode(Papa.unparse(rows));
  const row = (english: string) => ["t", "询盘接待", "问候", "打招呼", english, "你好", "", "", ""];

  it("drops blank rows and names each error by its sheet row", async () => {
    const bytes = csv([header, row("Hi"), ["", "", "", "", "", "", "", "", ""], row("")]);
    const sheet = await readSnippetSheet(bytes, "t.csv");
    expect(sheet.records).toHaveLength(2);
    expect(sheet.rowNumbers).toEqual([2, 4]);
    const plan = planSheetImport(sheet.records, [], nextId, 0, sheet.rowNumbers);
    expect(plan.errors).toEqual(["第 4 行：英文即时消息不能为空"]);
  });

  it("finds a table placed lower in the sheet", async () => {
    const bytes = buildWorkbook({
      sheets: [
        { name: "说明", cells: rowCells(1, ["只是说明"]) },
        {
          name: "数据",
          cells: [
            ...rowCells(3, [...header, "标题"], "B"),
            ...rowCells(4, ["t", "跟进", "回访", "问候", "Hi", "你好", "", "", "", "x"], "B"),
            ...rowCells(6, ["t", "售后", "退款", "道歉", "", "抱歉"], "B"),
          ],
        },
      ],
    });
    const sheet = await readSnippetSheet(bytes, "t.xlsx");
    expect(sheet.rowNumbers).toEqual([4, 6]);
    expect(sheet.records[0]).toMatchObject({ 沟通阶段: "跟进", 标题_1: "x", 可替换变量: "" });
    const plan = planSheetImport(sheet.records, [], nextId, 0, sheet.rowNumbers);
    expect(plan.errors).toEqual(["第 6 行：英文即时消息不能为空"]);
    expect(plan.items.map((item) => item.folder)).toEqual(["客户跟进"]);
  });

  it("prefers the sheet named 话术库 and names what it lacks", () => {
    const full = { name: "Sheet1", rows: [header] };
    const phrases = { name: "话术库", rows: [header.filter((title) => title !== "中文对照")] };
    expect(() => chooseSnippetSheet([full, phrases])).toThrow("缺少必需列：中文对照");
    expect(chooseSnippetSheet([{ name: "a", rows: [["x"]] }, full])).toBe(full);
    expect(() => chooseSnippetSheet([{ name: "a", rows: [] }])).toThrow(
      "缺少必需列：标题、沟通阶段、具体场景、核心动作、英文即时消息、中文对照",
    );
    expect(() => chooseSnippetSheet([])).toThrow("表格中没有可读取的工作表");
  });

  it("names empty and repeated headers", () => {
    expect(columnTitles(["标题", "标题", "", "", "标题_1"])).toEqual([
      "标题",
      "标题_1",
      "__EMPTY",
      "__EMPTY_1",
      "标题_1_1",
    ]);
  });
});
