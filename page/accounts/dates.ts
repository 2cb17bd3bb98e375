// Expiry dates of API keys, read in local time.

/** Local midnight of a "YYYY-MM-DD" text naming a real calendar date. */
export function parseLocalDate(text: string): Date | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return undefined;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  date.setFullYear(year);
  const real =
    date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return real ? date : undefined;
}

function localMidnight(time: number): Date {
  const date = new Date(time);
  date.setHours(0, 0, 0, 0);
  return date;
}

const DAY_MS = 86_400_000;

/** Whole days from today's local midnight to the date's; undefined for no date. */
export function daysUntil(text: string, now: number): number | undefined {
  const date = parseLocalDate(text);
  if (!date) return undefined;
  return Math.round((date.getTime() - localMidnight(now).getTime()) / DAY_MS);
}

export interface ExpiryState {
  state: "none" | "expired" | "soon" | "ok";
  text: string;
}

export function expiryOf(text: string, now: number): ExpiryState {
  const days = daysUntil(text, now);
  if (days === undefined) return { state: "none", text: "" };
  if (days < 0) return { state: "expired", text: "已过期 " + -days + " 天" };
  if (days === 0) return { state: "soon", text: "今天到期" };
  if (days <= 7) return { state: "soon", text: days + " 天后到期" };
  return { state: "ok", text: text + " 到期" };
}
