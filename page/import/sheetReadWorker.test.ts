import { afterEach, describe, expect, it, vi } from "vitest";
import { SheetImportError, sheetMessages } from "./messages";
import {
  readSnippetSheetInWorker,
  SHEET_READ_DEADLINE_MS,
  sheetReadDeadlineMs,
  type SheetReadReply,
  type SheetReadRequest,
  type SheetWorker,
} from "./sheetReadWorker";

/** A worker that answers only when the test says so. */
class StandInWorker implements SheetWorker {
  request: SheetReadRequest | undefined;
  answer: (reply: SheetReadReply | undefined) => void = () => {};
  terminated = false;
  start(request: SheetReadRequest, answer: (reply: SheetReadReply | undefined) => void) {
    this.request = request;
    this.answer = answer;
  }
  terminate() {
    this.terminated = true;
  }
}

const sheet = { records: [{ 标题: "t" }], rowNumbers: [2] };

afterEach(() => vi.unstubAllGlobals());

describe("reading a table in a worker", () => {
  it("ends a worker that passes the deadline and reports an unreadable workbook", async () => {
    vi.stubGlobal("quilletSheetReadDeadlineMs", 0);
    const worker = new StandInWorker();
    const reading = readSnippetSheetInWorker(new Uint8Array(4), "a.xlsx", () => worker);
    await expect(reading).rejects.toThrow(new SheetImportError(sheetMessages.badWorkbook));
    expect(worker.terminated).toBe(true);
    worker.answer({ ok: true, sheet });
  });

  it.each([
    [{ ok: true, sheet } as const, sheet],
    [
      { ok: false, message: "缺少必需列：中文对照" } as const,
      new SheetImportError("缺少必需列：中文对照"),
    ],
    [undefined, new Error("the sheet reader failed")],
  ])("passes on the worker's reply %j and ends the worker", async (reply, outcome) => {
    const worker = new StandInWorker();
    const bytes = new Uint8Array([1, 2, 3]);
    const reading = readSnippetSheetInWorker(bytes, "t.csv", () => worker);
    expect(worker.request).toEqual({ bytes, fileName: "t.csv" });
    worker.answer(reply);
    if (outcome instanceof Error) {
      const error: unknown = await reading.catch((caught: unknown) => caught);
      expect(error).toEqual(outcome);
      expect(error instanceof SheetImportError).toBe(outcome instanceof SheetImportError);
    } else {
      expect(await reading).toEqual(outcome);
    }
    expect(worker.terminated).toBe(true);
  });

  it.each([
    [undefined, SHEET_READ_DEADLINE_MS],
    [-1, SHEET_READ_DEADLINE_MS],
    ["5", SHEET_READ_DEADLINE_MS],
    [250, 250],
  ])("takes the deadline setting %j as %j ms", (setting, deadline) => {
    vi.stubGlobal("quilletSheetReadDeadlineMs", setting);
    expect(sheetReadDeadlineMs()).toBe(deadline);
  });
});
