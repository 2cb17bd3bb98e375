import { readFileSync } from "node:fs";
import { strFromU8 } from "fflate";
import Papa from "papaparse";
import { describe, expect, it } from "vitest";
import {
  buildWorkbook,
  padFirstSheet,
  rowCells,
  sharedRunArchive,
  type WorkbookCell,
} from "../../tests/fixtures/workbook";
import { cellKey, readDisplayedNumbers } from "./displayedNumbers";
import { sheetMessages } from "./messages";
import { readSnippetSheet } from "./records";
import { cellText, decodeXmlEscapes, MAX_SHEET_BYTES, readSpreadsheet } from "./spreadsheet";
import { MAX_WORKBOOK_XML_BYTES, unzipWorkbook } from "./workbook";
import { unzipWithin, ZipBudgetError } from "./zipEntries";

const utf8 = (text: string) => new TextEncoder().encode(text);

// Style indexes: 1 → custom 164, 2 → id 14, 3 → id 31, 4 → id 9 (built-in percent).
const styled = {
  numFmts: [[164, '0.0# "kg"']] as [number, string][],
  styles: [164, 14, 31, 9],
};

// A table placed at B3 under a title row, with formatted numbers in row 4.
const tableCells: WorkbookCell[] = [
  { ref: "A1", v: 0, t: "s" },
  ...rowCells(3, ["weight", "day", "date", "share", "text", "plain"], "B"),
  { ref: "B4", v: 3.14159, s: 1 },
  { ref: "C4", v: 45000, s: 2 },
  { ref: "D4", v: 45000, s: 3 },
  { ref: "E4", v: 0.5, s: 4 },
  { ref: "F4", v: 1, t: "s" },
  { ref: "G4", v: 0.1 + 0.2 },
];

describe("readSpreadsheet: XLSX", () => {
  it("reads every sheet with cells as the spreadsheet application shows them", async () => {
    const bytes = buildWorkbook({
      ...styled,
      sharedStrings: ["报价表_x0041_", "A & B"],
      sheets: [
        { name: "报价", cells: tableCells, target: "/xl/worksheets/sheet1.xml" },
        { name: "空", cells: [] },
      ],
    });
    const sheets = await readSpreadsheet(bytes, "Phrases.XLSX");
    expect(sheets.map((sheet) => sheet.name)).toEqual(["报价", "空"]);
    const rows = sheets[0].rows;
    expect(rows[0][0]).toBe("报价表A");
    expect(rows[1].every((cell) => cell === "")).toBe(true);
    expect(rows[2].slice(1)).toEqual(["weight", "day", "date", "share", "text", "plain"]);
    expect(rows[3]).toEqual(["", "3.14 kg", "3/15/23", "2023年3月15日", "50%", "A & B", "0.3"]);
  });

  it("reads a workbook saved by another spreadsheet program as that program shows it", async () => {
    // The same table exported by that program as CSV: the texts it displays.
    const fixture = (name: string) =>
      readFileSync(
        new URL("../../tests/fixtures/phrase-table-libreoffice." + name, import.meta.url),
      );
    const shown = Papa.parse<string[]>(fixture("csv").toString("utf8"), {
      skipEmptyLines: true,
    }).data;
    const [sheet] = await readSpreadsheet(new Uint8Array(fixture("xlsx")), "话术.xlsx");
    expect(sheet.rows).toEqual(shown);
    expect(sheet.rows[5].slice(6)).toEqual(["2023-03-15", "12:30:00 PM", "3.14159"]);
  });

  it("counts dates from 1904 when the workbook says so", async () => {
    const bytes = buildWorkbook({
      ...styled,
      date1904: true,
      sheets: [{ name: "S", cells: [{ ref: "A1", v: 45000, s: 3 }] }],
    });
    expect((await readSpreadsheet(bytes, "a.xlsx"))[0].rows).toEqual([["2027年3月16日"]]);
  });

  it("keeps working without the displayed texts, and refuses a broken workbook", async () => {
    const numbers = readDisplayedNumbers(
      buildWorkbook({
        ...styled,
        sheets: [
          {
            name: "S",
            cells: [
              { ref: "A1", v: 2.5, s: 99 },
              { ref: "B1", v: "x", t: "str" },
              { ref: "AA2", v: 7, s: 4 },
              { ref: "1A", v: 7 },
            ],
          },
        ],
      }),
    );
    expect([...(numbers.get("S") ?? [])]).toEqual([
      [cellKey(0, 0), "2.5"],
      [cellKey(1, 26), "700%"],
    ]);
    await expect(readSpreadsheet(utf8("PK\u0003\u0004 not a zip"), "a.xlsx")).rejects.toThrow(
      sheetMessages.badWorkbook,
    );
  });
});

/** The archive with the uncompressed size of `name` stated as `size` in both of its headers. */
function claimSize(archive: Uint8Array, name: string, size: number): Uint8Array {
  const bytes = archive.slice();
  const view = new DataView(bytes.buffer);
  for (let at = 0; at + 46 < bytes.length; at += 1) {
    const signature = view.getUint32(at, true);
    const local = signature === 0x04034b50;
    if (!local && signature !== 0x02014b50) continue;
    const nameAt = at + (local ? 30 : 46);
    const nameLength = view.getUint16(at + (local ? 26 : 28), true);
    if (strFromU8(bytes.subarray(nameAt, nameAt + nameLength)) !== name) continue;
    view.setUint32(at + (local ? 22 : 24), size, true);
  }
  return bytes;
}

describe("readSpreadsheet: XLSX that expands without end", () => {
  const oneCell = (text: string) =>
    buildWorkbook({ sheets: [{ name: "S", cells: [{ ref: "A1", v: text, t: "inlineStr" }] }] });
  const oversized = padFirstSheet(oneCell("x"), "<row/>".repeat(MAX_WORKBOOK_XML_BYTES / 6 + 1));

  it.each([
    ["a sheet padded with 4 MiB of spaces", padFirstSheet(oneCell("x"), " ".repeat(4 << 20))],
    ["a sheet above the budget", oversized],
  ])("refuses %s", async (_case, bytes) => {
    expect(bytes.byteLength).toBeLessThan(64 * 1024);
    await expect(readSpreadsheet(bytes, "a.xlsx")).rejects.toThrow(sheetMessages.badWorkbook);
  });

  it("stops inflating at the budget when an entry claims to be small", () => {
    const lying = claimSize(oversized, "xl/worksheets/sheet1.xml", 1000);
    expect(() => unzipWorkbook(lying)).toThrow();
  });

  it("refuses 7,000 entries that share one run of empty deflate blocks", async () => {
    const archive = sharedRunArchive(7000, 100_000);
    expect(archive.byteLength).toBeLessThan(1 << 20);
    expect(() => unzipWithin(archive, MAX_WORKBOOK_XML_BYTES, () => true)).toThrow(
      "invalid zip data",
    );
    await expect(readSpreadsheet(archive, "a.xlsx")).rejects.toThrow(sheetMessages.badWorkbook);
  });

  it("counts the compressed bytes against the budget even when they inflate to nothing", () => {
    const archive = sharedRunArchive(1, 10_000);
    const all = () => true;
    expect(() => unzipWithin(archive, 40_000, all)).toThrow(ZipBudgetError);
    expect([...unzipWithin(archive, 60_000, all).values()]).toEqual([new Uint8Array()]);
  });

  it(
    "reads 2^20 empty rows in one pass and keeps the row numbers after them",
    async () => {
      const table = buildWorkbook({
        sheets: [
          { name: "S", cells: [...rowCells(1, ["a", "b"]), ...rowCells(2 ** 20 + 2, ["x"])] },
        ],
      });
      const bytes = padFirstSheet(table, "<row/>".repeat(2 ** 20), "</row>");
      expect(bytes.byteLength).toBeLessThan(64 * 1024);
      const [sheet] = await readSpreadsheet(bytes, "a.xlsx");
      expect(sheet.rows).toHaveLength(2 ** 20 + 2);
      expect([sheet.rows[0], sheet.rows[1], sheet.rows.at(-1)]).toEqual([
        ["a", "b"],
        ["", ""],
        ["x", ""],
      ]);
    },
    // A generous bound for a busy machine; the read used to take time growing with the square of
    // the rows, far beyond it.
    120_000,
  );

  it("still reads a cell as long as a spreadsheet application allows", async () => {
    const text = "请先核实库存，再回复客户。".repeat(2520);
    const [sheet] = await readSpreadsheet(oneCell(text), "a.xlsx");
    expect(sheet.rows).toEqual([[text]]);
  });
});

describe("readSpreadsheet: CSV", () => {
  it("parses with the file's delimiter, a byte-order mark dropped and line breaks as LF", async () => {
    const text = Papa.unparse(
      [
        ["标题", "英文即时消息"],
        ["", ""],
        ["A_x0041_", "line one\r\nline two"],
      ],
      { delimiter: ";" },
    );
    const [sheet] = await readSpreadsheet(utf8("\ufeff" + text + "\r\n;\r\n"), "t.csv");
    expect(sheet.name).toBe("Sheet1");
    expect(sheet.rows.slice(0, 3)).toEqual([
      ["标题", "英文即时消息"],
      ["", ""],
      ["AA", "line one\nline two"],
    ]);
  });

  it("says that a CSV whose header does not read as UTF-8 needs saving as UTF-8", async () => {
    // 标题,沟通阶段,具体场景,核心动作,英文即时消息,中文对照 and one row, in GBK.
    const gbk = Uint8Array.from(
      "b1eacce22cb9b5cda8bdd7b6ce2cbedfcce5b3a1beb02cbacbd0c4b6afd7f72cd3a2cec4bcb4cab1cffbcfa22cd6d0cec4b6d4d5d50d0a742ccadbbaf32ccdcbbfee2cb5c0c7b82c536f7272792cb1a7c7b80d0a".match(
        /../g,
      )!,
      (pair) => parseInt(pair, 16),
    );
    await expect(readSnippetSheet(gbk, "话术.csv")).rejects.toThrow(sheetMessages.csvNotUtf8);
    expect(sheetMessages.csvNotUtf8).toMatch(/UTF-8.*“CSV UTF-8”.*XLSX/);
    // A UTF-8 file that lacks the columns keeps its own reason.
    await expect(readSnippetSheet(utf8("标题,备注\n\uFFFD,x"), "t.csv")).rejects.toThrow(
      "缺少必需列：",
    );
  });

  it("refuses other types and files above 20 MiB before reading them", async () => {
    await expect(readSpreadsheet(utf8("a"), "table.xls")).rejects.toThrow(sheetMessages.wrongType);
    await expect(readSpreadsheet(utf8("a"), "csv")).rejects.toThrow(sheetMessages.wrongType);
    const large = new Uint8Array(MAX_SHEET_BYTES + 1);
    await expect(readSpreadsheet(large, "big.csv")).rejects.toThrow(sheetMessages.tooLarge);
  });
});

describe("cell texts", () => {
  it.each([
    [null, undefined, ""],
    [42, "42.0", "42.0"],
    [42, undefined, "42"],
    [new Date(Date.UTC(2024, 1, 3, 23)), undefined, "2024-02-03"],
    [new Date(Number.NaN), undefined, ""],
    [true, undefined, "TRUE"],
    [false, undefined, "FALSE"],
    ["_x0048_i_x004a", "ignored", "Hi_x004a"],
  ])("%j (displayed %j) reads %j", (cell, displayed, text) => {
    expect(cellText(cell, displayed)).toBe(text);
  });

  it("decodes escapes to UTF-16 code units", () => {
    expect(decodeXmlEscapes("_xD83D__xDE00_ and _x000D_")).toBe("😀 and \r");
  });
});
