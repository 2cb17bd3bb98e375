// The displayed text of every number cell of a workbook, read from its XML parts with a light
// scan: the workbook's flags, the styles' formats, the relationships and each sheet's cells.
import { builtInFormats } from "./builtInFormats";
import { renderNumber } from "./renderNumber";
import { unzipWorkbook, type WorkbookParts } from "./workbook";

/** Sheet name → cell key → displayed text. */
export type DisplayedNumbers = Map<string, Map<string, string>>;

/** The key of the cell at a zero-based row and column. */
export function cellKey(row: number, column: number): string {
  return row + ":" + column;
}

const ATTRIBUTE = /\s([^\s=/>]+)="([^"]*)"/g;

function unescapeXml(text: string): string {
  return text
    .replaceAll("&lt;", "<")
    .replaceAll("&gt;", ">")
    .replaceAll("&quot;", '"')
    .replaceAll("&apos;", "'")
    .replaceAll("&amp;", "&");
}

function attributesOf(tagText: string): Map<string, string> {
  const attributes = new Map<string, string>();
  for (const [, name, value] of tagText.matchAll(ATTRIBUTE)) {
    if (!attributes.has(name)) attributes.set(name, unescapeXml(value));
  }
  return attributes;
}

/** The attribute texts of every start or empty tag with this name. */
function tagsNamed(xml: string, name: string): Map<string, string>[] {
  const pattern = new RegExp("<" + name + "(\\s[^>]*)?>", "g");
  return [...xml.matchAll(pattern)].map((match) => attributesOf(match[1] ?? ""));
}

function isDate1904(workbookXml: string): boolean {
  const flag = tagsNamed(workbookXml, "workbookPr")[0]?.get("date1904");
  return flag === "1" || flag === "true";
}

/** The format code of each style index. */
function styleFormats(stylesXml: string): string[] {
  const custom = new Map<number, string>();
  for (const format of tagsNamed(stylesXml, "numFmt")) {
    const id = format.get("numFmtId");
    const code = format.get("formatCode");
    if (id !== undefined && code !== undefined) custom.set(Number(id), code);
  }
  const cellFormats = /<cellXfs(?:\s[^>]*)?>([\s\S]*?)<\/cellXfs>/.exec(stylesXml)?.[1] ?? "";
  return tagsNamed(cellFormats, "xf").map((xf) => {
    const id = Number(xf.get("numFmtId") ?? "0");
    return custom.get(id) ?? builtInFormats.get(id) ?? "General";
  });
}

const RELATIONSHIPS = "xl/_rels/workbook.xml.rels";
const WORKSHEET_TYPE = /\/relationships\/worksheet$/;

function relationshipTargets(relsXml: string, type?: RegExp): Map<string, string> {
  const targets = new Map<string, string>();
  for (const relationship of tagsNamed(relsXml, "Relationship")) {
    if (type && !type.test(relationship.get("Type") ?? "")) continue;
    const id = relationship.get("Id");
    const target = relationship.get("Target");
    if (id === undefined || target === undefined) continue;
    targets.set(id, target.startsWith("/") ? target.slice(1) : "xl/" + target);
  }
  return targets;
}

/** Zero-based row and column of a reference such as "AB12". */
function referencePosition(reference: string): [number, number] | undefined {
  const match = /^([A-Za-z]+)(\d+)$/.exec(reference);
  if (!match) return undefined;
  let column = 0;
  for (const letter of match[1].toUpperCase()) column = column * 26 + letter.charCodeAt(0) - 64;
  return [Number(match[2]) - 1, column - 1];
}

const CELL = /<c(\s[^>]*?)?(?:\/>|>([\s\S]*?)<\/c>)/g;
const VALUE = /<v(?:\s[^>]*)?>([\s\S]*?)<\/v>/;

function sheetNumbers(sheetXml: string, formats: readonly string[], date1904: boolean) {
  const cells = new Map<string, string>();
  for (const [, tagText = "", content = ""] of sheetXml.matchAll(CELL)) {
    const attributes = attributesOf(tagText);
    const type = attributes.get("t");
    if (type !== undefined && type !== "n") continue;
    const position = referencePosition(attributes.get("r") ?? "");
    const valueText = VALUE.exec(content)?.[1];
    if (!position || valueText === undefined || valueText.trim() === "") continue;
    const value = Number(valueText);
    if (!Number.isFinite(value)) continue;
    const code = formats[Number(attributes.get("s") ?? "0")] ?? "General";
    cells.set(cellKey(...position), renderNumber(value, code, date1904));
  }
  return cells;
}

export function displayedNumbersOf(parts: WorkbookParts): DisplayedNumbers {
  const text = (name: string) => parts.text(name);
  const workbookXml = text("xl/workbook.xml");
  const date1904 = isDate1904(workbookXml);
  const formats = styleFormats(text("xl/styles.xml"));
  const targets = relationshipTargets(text(RELATIONSHIPS));
  const sheets: DisplayedNumbers = new Map();
  for (const sheet of tagsNamed(workbookXml, "sheet")) {
    const name = sheet.get("name");
    const target = targets.get(sheet.get("r:id") ?? "");
    if (name === undefined || target === undefined) continue;
    sheets.set(name, sheetNumbers(text(target), formats, date1904));
  }
  return sheets;
}

/** The names of the parts that the relationships declare as worksheets. */
export function worksheetPartNames(parts: WorkbookParts): string[] {
  return [...relationshipTargets(parts.text(RELATIONSHIPS), WORKSHEET_TYPE).values()];
}

export function readDisplayedNumbers(bytes: Uint8Array): DisplayedNumbers {
  return displayedNumbersOf(unzipWorkbook(bytes));
}
