// The one toast of the page: a message, its tone and the timer that clears it.
import type { ToastTone } from "../vault/pipeline";

export type { ToastTone };

export const TOAST_DEFAULT_MS = 2200;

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

/** Names in corner brackets are the user's own words and never make a message an error. */
export function toastToneOf(text: string): ToastTone {
  const outsideQuotes = text.replace(/「[^」]*」/g, "");
  return failureWords.some((word) => outsideQuotes.includes(word)) ? "error" : "ok";
}

export interface ToastState {
  message: string;
  tone: ToastTone;
}

export interface TimerSource {
  set(callback: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const windowTimers: TimerSource = {
  set: (callback, ms) => setTimeout(callback, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface ToastController {
  /** An empty message clears the toast; `ms` 0 keeps it until the next one. */
  show(message: string, tone?: ToastTone, ms?: number): void;
  clear(): void;
  dispose(): void;
}

export function createToastController(
  setState: (state: ToastState) => void,
  timers: TimerSource = windowTimers,
): ToastController {
  let handle: unknown;
  let running = false;
  const cancel = () => {
    if (running) timers.clear(handle);
    running = false;
  };
  const clear = () => {
    cancel();
    setState({ message: "", tone: "ok" });
  };
  return {
    show(message, tone, ms = TOAST_DEFAULT_MS) {
      cancel();
      if (message === "") {
        setState({ message: "", tone: "ok" });
        return;
      }
      setState({ message, tone: tone ?? toastToneOf(message) });
      if (ms === 0) return;
      running = true;
      handle = timers.set(() => {
        running = false;
        setState({ message: "", tone: "ok" });
      }, ms);
    },
    clear,
    dispose: cancel,
  };
}
