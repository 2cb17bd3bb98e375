import { describe, expect, it } from "vitest";
import { imageMessages } from "../images/store/messages";
import { sheetMessages } from "../import/messages";
import {
  EXPORTED_TOAST,
  LIBRARY_UNREACHABLE,
  NOT_A_LIBRARY,
  SYNC_FAILED,
  UP_TO_DATE,
} from "../library/messages";
import { folderDeletedText, hubMessages, movedText, restoredText } from "../snippets/messages";
import { saveMessages } from "../vault/saveMessages";
import { createToastController, toastToneOf, type TimerSource, type ToastState } from "./toast";

const errors = [
  hubMessages.moveFailed,
  imageMessages.tooLarge,
  imageMessages.folderNameTaken,
  imageMessages.tooManyFolders,
  imageMessages.unsupportedType,
  sheetMessages.tooLarge,
  sheetMessages.importFailed,
  saveMessages.storageFull,
  NOT_A_LIBRARY,
  SYNC_FAILED,
  LIBRARY_UNREACHABLE,
  "「找不到」目录删除失败",
];

const confirmations = [
  hubMessages.orderSaved,
  hubMessages.folderCreated,
  restoredText(3),
  movedText("无法归类"),
  folderDeletedText("上传失败"),
  EXPORTED_TOAST,
  UP_TO_DATE,
];

describe("the toast's tone", () => {
  it.each(errors)("shows %s as an error", (message) => {
    const states: ToastState[] = [];
    createToastController((state) => states.push(state), fakeTimers().timers).show(message);
    expect(states.at(-1)).toEqual({ message, tone: "error" });
  });

  it.each(confirmations)("shows %s as a confirmation", (message) => {
    expect(toastToneOf(message)).toBe("ok");
  });
});

function fakeTimers() {
  const pending = new Map<number, { callback: () => void; ms: number }>();
  let next = 1;
  const timers: TimerSource = {
    set: (callback, ms) => {
      pending.set(next, { callback, ms });
      return next++;
    },
    clear: (handle) => {
      pending.delete(handle as number);
    },
  };
  const fire = () => {
    for (const [handle, entry] of [...pending]) {
      pending.delete(handle);
      entry.callback();
    }
  };
  return { timers, pending, fire };
}

describe("toast controller", () => {
  it("derives the tone, keeps one timer and clears after the given time", () => {
    const states: ToastState[] = [];
    const { timers, pending, fire } = fakeTimers();
    const toast = createToastController((state) => states.push(state), timers);

    toast.show("移动失败，条目保持原位");
    expect(states.at(-1)).toEqual({ message: "移动失败，条目保持原位", tone: "error" });
    expect([...pending.values()].map((entry) => entry.ms)).toEqual([2200]);

    toast.show("先填写：Name", "ok", 3600);
    expect(states.at(-1)).toEqual({ message: "先填写：Name", tone: "ok" });
    expect([...pending.values()].map((entry) => entry.ms)).toEqual([3600]);

    fire();
    expect(states.at(-1)).toEqual({ message: "", tone: "ok" });
  });

  it("keeps a message with ms 0 until the next one, and an empty message clears", () => {
    const states: ToastState[] = [];
    const { timers, pending } = fakeTimers();
    const toast = createToastController((state) => states.push(state), timers);
    toast.show("正在重新加载…", undefined, 0);
    expect(pending.size).toBe(0);
    toast.show("");
    expect(states.at(-1)).toEqual({ message: "", tone: "ok" });
    toast.show("已恢复");
    toast.dispose();
    expect(pending.size).toBe(0);
  });
});
