// The two modules of read-excel-file that the workbook reader calls directly; its package exports
// list neither, so the build resolves them by an alias (vite.config.ts).
declare module "read-excel-file/modules/xml/parseXmlStream.js" {
  type OpenTag<State> = (tagName: string, attributes: Record<string, string>, state: State) => void;
  type CloseTag<State> = (tagName: string, state: State) => void;
  type Text<State> = (text: string, state: State) => void;

  export interface XmlStream {
    promise: Promise<void>;
    write(xml: string): void;
    end(): void;
  }

  export default function parseXmlStream<State>(
    state: State,
    onOpenTag?: OpenTag<State> | null,
    onCloseTag?: CloseTag<State> | null,
    onText?: Text<State> | null,
  ): XmlStream;
}

declare module "read-excel-file/modules/xlsx/parseSpreadsheetContents.js" {
  import type { Sheet } from "read-excel-file/universal";

  export type ParseXml = <State>(
    xml: string,
    state: State,
    onOpenTag?:
      ((tagName: string, attributes: Record<string, string>, state: State) => void) | null,
    onCloseTag?: ((tagName: string, state: State) => void) | null,
    onText?: ((text: string, state: State) => void) | null,
    onProgress?: (end: boolean) => void,
  ) => Promise<void>;

  export default function parseSpreadsheetContents(
    createWorkerFunction: undefined,
    parseXml: ParseXml,
    contents: Record<string, Uint8Array>,
    options?: object,
  ): Promise<Sheet[]>;
}
