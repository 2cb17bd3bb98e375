// Every sheet of a workbook's XML parts as read-excel-file reads them, each part parsed in one pass.
//
// The library's own entry point parses a sheet in chunks and copies the rows read so far after
// every chunk, while it shrinks the chunks when they take long: many rows make that copying take
// time that grows with the square of the rows. Parsing a part at once gives the same rows, since
// the library keeps every row until the last chunk anyway, in time that grows with the rows.
// eslint-disable-next-line @typescript-eslint/triple-slash-reference -- ambient module declarations, which an import cannot bring in
/// <reference path="./readExcelModules.d.ts" />
import parseSpreadsheetContents, {
  type ParseXml,
} from "read-excel-file/modules/xlsx/parseSpreadsheetContents.js";
import parseXmlStream from "read-excel-file/modules/xml/parseXmlStream.js";
import type { Sheet } from "read-excel-file/universal";

const parseXmlAtOnce: ParseXml = (xml, state, onOpenTag, onCloseTag, onText, onProgress) => {
  const parser = parseXmlStream(state, onOpenTag, onCloseTag, onText);
  parser.write(xml);
  parser.end();
  onProgress?.(true);
  return parser.promise;
};

/** The sheets of the workbook whose `.xml` and `.xml.rels` entries these are. */
export function readWorkbookSheets(entries: Record<string, Uint8Array>): Promise<Sheet[]> {
  return parseSpreadsheetContents(undefined, parseXmlAtOnce, entries);
}
