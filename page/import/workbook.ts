// One unzip of an XLSX workbook, shared by the sheet reader and the displayed-number scan.
//
// Everything here is synchronous on purpose: fflate's asynchronous unzip starts a blob: worker
// for large entries, which the page's policy refuses, and it then never calls back.
import type { Unzipped } from "fflate";
import { unzipWithin } from "./zipEntries";

/** What the XML parts read may expand to together: a phrase table of tens of thousands of rows
 *  stays far below it, while a small file padded to compress a thousandfold is refused. */
export const MAX_WORKBOOK_XML_BYTES = 33_554_432;

export interface WorkbookParts {
  /** The UTF-8 text of an entry; empty for a missing one. */
  text(name: string): string;
  /** The XML entries by name, as the sheet reader takes them. */
  readonly entries: Unzipped;
}

const isXmlPart = (name: string) => name.endsWith(".xml") || name.endsWith(".xml.rels");

export function unzipWorkbook(bytes: Uint8Array): WorkbookParts {
  const entries: Unzipped = Object.fromEntries(
    unzipWithin(bytes, MAX_WORKBOOK_XML_BYTES, (entry) => isXmlPart(entry.name)),
  );
  const decoder = new TextDecoder();
  const texts = new Map<string, string>();
  return {
    text(name) {
      let text = texts.get(name);
      if (text === undefined) {
        const entry = Object.hasOwn(entries, name) ? entries[name] : undefined;
        text = entry ? decoder.decode(entry) : "";
        texts.set(name, text);
      }
      return text;
    },
    entries,
  };
}
