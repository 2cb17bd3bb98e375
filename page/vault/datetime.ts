const pad = (n: number): string => String(n).padStart(2, "0");

/** Local "YYYY-MM-DD HH:mm"; empty text for no value or an invalid time. */
export function formatDateTime(ms: number | undefined | null): string {
  if (typeof ms !== "number" || !Number.isFinite(ms)) return "";
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return "";
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}
