// The line beside the snippet-backup export.
const DAY_MS = 86_400_000;

export function lastExportText(at: number, now: number): string {
  if (!(at > 0)) return "还没有导出过";
  const time = new Date(at).toLocaleString("zh-CN", {
    month: "numeric",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  });
  const days = Math.floor((now - at) / DAY_MS);
  return "上次导出 " + time + (days >= 1 ? "（" + days + " 天前）" : "");
}
