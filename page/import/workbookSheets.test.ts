import fc from "fast-check";
import { zipSync } from "fflate";
import readXlsxFile from "read-excel-file/universal";
import { describe, expect, it } from "vitest";
import { buildWorkbook, type WorkbookCell } from "../../tests/fixtures/workbook";
import { unzipWorkbook } from "./workbook";
import { readWorkbookSheets } from "./workbookSheets";

const sharedStrings = ["标题", " padded ", "", "A & B", "_x0041_"];

const cell: fc.Arbitrary<WorkbookCell> = fc
  .record({
    column: fc.constantFrom("A", "B", "C", "AA"),
    row: fc.integer({ min: 1, max: 40 }),
    value: fc.oneof(
      fc.double({ noNaN: true, noDefaultInfinity: true }).map((v) => ({ v })),
      fc.integer({ min: 0, max: 60_000 }).map((v) => ({ v })),
      fc.integer({ min: 0, max: sharedStrings.length - 1 }).map((v) => ({ v, t: "s" })),
      fc.string().map((v) => ({ v, t: "inlineStr" })),
      fc.constantFrom(0, 1).map((v) => ({ v, t: "b" })),
      fc.string().map((v) => ({ v, t: "str" })),
    ),
    s: fc.option(fc.integer({ min: 0, max: 4 }), { nil: undefined }),
  })
  .map(({ column, row, value, s }) => ({ ref: column + row, ...value, s }));

describe("reading a workbook's sheets in one pass", () => {
  it("gives what the library's own entry point gives, or fails where it fails", async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(fc.array(cell, { maxLength: 30 }), { minLength: 1, maxLength: 3 }),
        fc.boolean(),
        async (sheets, date1904) => {
          const bytes = buildWorkbook({
            sharedStrings,
            numFmts: [[164, 'yyyy"年"m"月"d"日"']],
            styles: [14, 9, 164, 49],
            date1904,
            sheets: sheets.map((cells, index) => ({ name: "S" + index, cells })),
          });
          const { entries } = unzipWorkbook(bytes);
          const stored = zipSync(entries, { level: 0 });
          const settle = (reading: () => Promise<unknown>) =>
            reading().then(
              (sheets) => ({ sheets }),
              (error: unknown) => ({ failed: error instanceof Error }),
            );
          const ours = await settle(() => readWorkbookSheets(entries));
          const library = await settle(() => readXlsxFile(stored.buffer as ArrayBuffer));
          expect(ours).toEqual(library);
        },
      ),
      { numRuns: 200 },
    );
  });
});
