// Fixed texts and times shared by the editor panels.

/** How long a copy button shows its check mark. */
export const COPIED_MS = 1600;
/** A held reveal ends by itself this long after it began. */
export const REVEAL_MAX_MS = 5000;

const updatedFormat = new Intl.DateTimeFormat("zh-CN", {
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

/** "上次修改 " and the local month, day and 24-hour time. */
export function updatedText(at: number): string {
  return "上次修改 " + updatedFormat.format(new Date(at));
}

export function dots(count: number): string {
  return "•".repeat(count);
}
