import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { SheetImportError } from "./messages";
import { readSnippetSheet } from "./records";
import { rowToSnippet } from "./rowMapping";

const TITLES = [
  "英文即时消息",
  "沟通阶段",
  "具体场景",
  "核心动作",
  "中文对照",
  "产品/业务",
  "使用备注",
  "可替换变量",
];
const cell = fc.oneof(
  fc.string(),
  fc.constantFrom("", "  ", "售前", "售后", "Hello {name}", "[金额], 日期、地址", "{{", "}"),
);
const record = fc.dictionary(fc.oneof(fc.constantFrom(...TITLES), fc.string()), cell);

describe("rowToSnippet over arbitrary sheet rows", () => {
  it("gives a snippet with the row's text, or the row's own error, never both and never a throw", () => {
    fc.assert(
      fc.property(record, fc.integer({ min: 2, max: 100_000 }), (row, number) => {
        const frozen = Object.freeze({ ...row });
        const result = rowToSnippet(frozen, number);
        expect(result.sourceRow).toBe(number);
        if (result.item) {
          expect(result.error).toBeUndefined();
          expect(result.item.secret).toBe(String(row["英文即时消息"]).trim());
          expect(result.item.secret).not.toBe("");
          expect(result.item.kind).toBe("snippet");
        } else {
          expect(result.error).toContain("第 " + number + " 行");
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe("readSnippetSheet over arbitrary CSV and workbook bytes", () => {
  const header = TITLES.join(",");
  const csv = fc.oneof(
    fc.string(),
    fc
      .array(fc.array(cell, { maxLength: 9 }), { maxLength: 8 })
      .map((rows) => header + "\n" + rows.map((row) => row.join(",")).join("\n")),
  );
  const file = fc.oneof(
    csv.map((text) => ({ bytes: new TextEncoder().encode(text), name: "table.csv" })),
    fc.uint8Array({ maxLength: 200 }).map((bytes) => ({ bytes, name: "table.xlsx" })),
  );

  it("gives records with ascending sheet rows, or fails with a sheet import message", async () => {
    await fc.assert(
      fc.asyncProperty(file, async ({ bytes, name }) => {
        try {
          const sheet = await readSnippetSheet(bytes, name);
          expect(sheet.records.length).toBe(sheet.rowNumbers.length);
          sheet.rowNumbers.forEach((row, index) => {
            expect(row).toBeGreaterThanOrEqual(2);
            if (index > 0) expect(row).toBeGreaterThan(sheet.rowNumbers[index - 1]);
          });
          sheet.records.forEach((record, index) => rowToSnippet(record, sheet.rowNumbers[index]));
        } catch (error) {
          expect(error).toBeInstanceOf(SheetImportError);
        }
      }),
      { numRuns: 150 },
    );
  });
});
