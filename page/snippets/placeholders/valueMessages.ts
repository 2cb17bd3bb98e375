// Toasts for pinning and forgetting remembered values.
import { PINNED_VALUE_MAX_LENGTH, VALUES_PER_NAME, type PinResult } from "./valueMemory";

export interface ValueToast {
  text: string;
  /** Only set where the tone must not be derived from the text. */
  tone?: "ok";
  ms: number;
}

export function pinResultToast(result: PinResult, name: string, value: string): ValueToast {
  const shown = value.trim();
  switch (result) {
    case "empty":
      return { text: "先填一个值，再右键固定", ms: 2400 };
    case "full":
      return {
        text: `${name} 已固定 ${VALUES_PER_NAME} 个，先取消一个再固定`,
        tone: "ok",
        ms: 2400,
      };
    case "too-long":
      return { text: `固定的值最多 ${PINNED_VALUE_MAX_LENGTH} 个字`, ms: 2400 };
    case "pinned":
      return { text: `已固定「${shown}」，不会被新值顶掉`, ms: 2400 };
    case "unpinned":
      return { text: `已取消固定「${shown}」`, ms: 2400 };
  }
}

export function forgetValueToast(value: string): ValueToast {
  return { text: `已删除「${value.trim()}」`, ms: 2000 };
}
