import { describe, expect, it } from "vitest";
import { createToastController, toastToneOf, type TimerSource, type ToastState } from "./toast";

describe("toastToneOf", () => {
  const failureWords = [
    "失败",
    "没能",
    "出错",
    "无法",
    "读不出",
    "不是有效",
    "没有成功",
    "没有添加",
    "满了",
    "只支持",
    "太大",
    "找不到",
    "打不开",
    "不能为空",
    "名已存在",
    "目录最多",
  ];

  it.each(failureWords)("a message with %s is an error", (word) => {
    expect(toastToneOf("这次" + word + "了")).toBe("error");
  });

  it.each([
    ["已删除目录「上传失败」", "ok"],
    ["已移动到「无法归类」", "ok"],
    ["「找不到」目录删除失败", "error"],
    ["顺序已更新", "ok"],
    ["", "ok"],
  ] as const)("%s is %s", (text, tone) => {
    expect(toastToneOf(text)).toBe(tone);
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
