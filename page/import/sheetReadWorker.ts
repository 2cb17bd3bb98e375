// Reads a picked phrase table in a dedicated worker, so that no file can hold the page's thread: a
// read that passes its deadline ends the worker and fails as an unreadable workbook.
import { SheetImportError, sheetMessages } from "./messages";
import type { SnippetSheet } from "./records";

export interface SheetReadRequest {
  bytes: Uint8Array<ArrayBuffer>;
  fileName: string;
}

/** The sheet, or the user's message for the failure. */
export type SheetReadReply = { ok: true; sheet: SnippetSheet } | { ok: false; message: string };

/** Far beyond what the largest accepted table takes to read, even on a slow machine. */
export const SHEET_READ_DEADLINE_MS = 20_000;

declare global {
  /** Another deadline for reading a picked table, in milliseconds (tests shorten it). */
  var quilletSheetReadDeadlineMs: number | undefined;
}

export function sheetReadDeadlineMs(): number {
  const setting: unknown = globalThis.quilletSheetReadDeadlineMs;
  return typeof setting === "number" && Number.isFinite(setting) && setting >= 0
    ? setting
    : SHEET_READ_DEADLINE_MS;
}

/** A worker that reads one request; tests give a stand-in. */
export interface SheetWorker {
  /** Hands over the request (its bytes move to the worker); `answer` is called with the reply,
   *  or with nothing when the worker failed. */
  start(request: SheetReadRequest, answer: (reply: SheetReadReply | undefined) => void): void;
  terminate(): void;
}

export function startSheetWorker(): SheetWorker {
  const worker = new Worker(new URL("./sheetReader.worker.ts", import.meta.url), {
    type: "module",
  });
  return {
    start(request, answer) {
      worker.onmessage = (event: MessageEvent<SheetReadReply>) => answer(event.data);
      worker.onmessageerror = () => answer(undefined);
      worker.onerror = (event) => {
        event.preventDefault();
        answer(undefined);
      };
      worker.postMessage(request, [request.bytes.buffer]);
    },
    terminate: () => worker.terminate(),
  };
}

/** Reads the picked file's bytes (handed over to the worker) into the phrase sheet's records. */
export function readSnippetSheetInWorker(
  bytes: Uint8Array<ArrayBuffer>,
  fileName: string,
  createWorker: () => SheetWorker = startSheetWorker,
): Promise<SnippetSheet> {
  return new Promise((resolve, reject) => {
    const worker = createWorker();
    let ended = false;
    const end = (outcome: () => void) => {
      if (ended) return;
      ended = true;
      clearTimeout(deadline);
      worker.terminate();
      outcome();
    };
    const deadline = setTimeout(
      () => end(() => reject(new SheetImportError(sheetMessages.badWorkbook))),
      sheetReadDeadlineMs(),
    );
    worker.start({ bytes, fileName }, (reply) =>
      end(() => {
        if (!reply) reject(new Error("the sheet reader failed"));
        else if (reply.ok) resolve(reply.sheet);
        else reject(new SheetImportError(reply.message));
      }),
    );
  });
}
