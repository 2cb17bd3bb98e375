// The dedicated worker that reads a picked phrase table into records, off the page's thread.
import { SheetImportError, sheetMessages } from "./messages";
import { readSnippetSheet } from "./records";
import type { SheetReadReply, SheetReadRequest } from "./sheetReadWorker";

interface WorkerScope {
  onmessage: ((event: MessageEvent<SheetReadRequest>) => void) | null;
  postMessage(reply: SheetReadReply): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = ({ data: { bytes, fileName } }) => {
  readSnippetSheet(bytes, fileName).then(
    (sheet) => scope.postMessage({ ok: true, sheet }),
    (error: unknown) =>
      scope.postMessage({
        ok: false,
        message: error instanceof SheetImportError ? error.message : sheetMessages.unreadable,
      }),
  );
};
