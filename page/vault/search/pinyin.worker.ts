// The dedicated worker that works out search records' pinyin off the page's thread. The
// converter's first conversion builds its phrase tree, one task of tens of milliseconds, and each
// conversion after it still costs far more than a search: here neither holds the page.
import { loadPinyinDictionary } from "./pinyinDictionary";
import { pinyinField, recordPinyinOf } from "./recordPinyin";
import type { PinyinRequest, PinyinReply } from "./pinyinInWorker";

interface WorkerScope {
  onmessage: ((event: MessageEvent<PinyinRequest>) => void) | null;
  postMessage(reply: PinyinReply, transfer: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = ({ data: { id, records } }) => {
  loadPinyinDictionary().then(
    () => {
      const pinyin = records.map((fields) =>
        recordPinyinOf(fields.map(({ text, weight }) => pinyinField(text, weight))),
      );
      scope.postMessage(
        { id, pinyin },
        pinyin.map((record) => record.starts.buffer),
      );
    },
    () => scope.postMessage({ id, pinyin: null }, []),
  );
};
