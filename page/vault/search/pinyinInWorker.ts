// The page's side of the pinyin worker: one worker, started on the first request and ended once
// it has had nothing to do for a moment. Where no worker starts, or one fails, every request
// answers null and the caller works the pinyin out itself.
import type { PinyinFieldText, RecordPinyin } from "./recordPinyin";

export interface PinyinRequest {
  id: number;
  /** Per record, its pinyin fields in falling weight. */
  records: PinyinFieldText[][];
}

export interface PinyinReply {
  id: number;
  /** The records' pinyin in the order asked; null when the dictionary did not load. */
  pinyin: RecordPinyin[] | null;
}

/** Works out records' pinyin away from the page's thread; null when it cannot. */
export type PinyinWorker = (records: PinyinFieldText[][]) => Promise<RecordPinyin[] | null>;

/**
 * How long an idle worker is kept: a preparation's batches follow each other well within it, and
 * the worker's memory, tens of megabytes with the dictionary, is given back soon after.
 */
const IDLE_MS = 1_000;

let worker: Worker | undefined;
let failed = false;
let nextId = 0;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
const waiting = new Map<number, (pinyin: RecordPinyin[] | null) => void>();

function endWorker(): void {
  worker?.terminate();
  worker = undefined;
  for (const answer of waiting.values()) answer(null);
  waiting.clear();
}

function fail(): void {
  failed = true;
  endWorker();
}

function started(): Worker | undefined {
  if (worker || failed) return worker;
  try {
    if (typeof Worker === "function") {
      worker = new Worker(new URL("./pinyin.worker.ts", import.meta.url), { type: "module" });
    }
  } catch {
    worker = undefined;
  }
  if (!worker) {
    failed = true;
    return undefined;
  }
  worker.onmessage = ({ data }: MessageEvent<PinyinReply>) => {
    const answer = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.pinyin === null) fail();
    else if (waiting.size === 0) {
      clearTimeout(idleTimer);
      idleTimer = setTimeout(endWorker, IDLE_MS);
    }
    answer?.(data.pinyin);
  };
  worker.onmessageerror = fail;
  worker.onerror = (event) => {
    event.preventDefault();
    fail();
  };
  return worker;
}

/** The records' pinyin from the worker, or null: no worker runs here, or it failed. */
export const pinyinInWorker: PinyinWorker = (records) => {
  const target = started();
  if (!target) return Promise.resolve(null);
  clearTimeout(idleTimer);
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    target.postMessage({ id, records } satisfies PinyinRequest);
  });
};
