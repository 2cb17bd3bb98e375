// Date and time sections of a number format, written from a serial day number.
import { generalForm } from "./generalForm";
import { protectLiterals, restoreLiterals } from "./literals";

const DAY_MS = 86_400_000;
const EPOCH_1900 = Date.UTC(1899, 11, 30);
const EPOCH_1904 = Date.UTC(1904, 0, 1);

const monthNames = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];
const weekdayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

// Longer codes first, so that "mmmm" is never read as four "m".
const codes = [
  "yyyy",
  "yy",
  "mmmm",
  "mmm",
  "mm",
  "m",
  "dddd",
  "ddd",
  "dd",
  "d",
  "hh",
  "h",
  "ss",
  "s",
  "am/pm",
  "a/p",
  "上午/下午",
] as const;
type Code = (typeof codes)[number];
type Token = { code: Code } | { text: string };

function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  let index = 0;
  while (index < text.length) {
    const rest = text.slice(index).toLowerCase();
    const code = codes.find((candidate) => rest.startsWith(candidate));
    if (code) {
      tokens.push({ code });
      index += code.length;
      continue;
    }
    // Literal slots and every other character pass through unchanged.
    const char = String.fromCodePoint(text.codePointAt(index) ?? 0);
    tokens.push({ text: char });
    index += char.length;
  }
  return tokens;
}

const two = (value: number) => String(value).padStart(2, "0");
const isHour = (code: Code) => code === "h" || code === "hh";
const isSecond = (code: Code) => code === "s" || code === "ss";

/** "m" and "mm" are minutes right after an hour or right before seconds, else the month. */
function meansMinutes(tokens: readonly Token[], index: number, lastTime: Code | undefined) {
  if (lastTime !== undefined && isHour(lastTime)) return true;
  for (const token of tokens.slice(index + 1)) {
    if (!("code" in token)) continue;
    if (isHour(token.code)) return false;
    if (isSecond(token.code)) return true;
  }
  return false;
}

export function formatDateSerial(value: number, section: string, date1904: boolean): string {
  const moment = new Date((date1904 ? EPOCH_1904 : EPOCH_1900) + Math.round(value * DAY_MS));
  if (Number.isNaN(moment.getTime())) return generalForm(value);
  const { text, literals } = protectLiterals(section);
  const twelveHour = /am\/pm|a\/p|上午\/下午/i.test(text);
  const hours = moment.getUTCHours();
  const clockHour = twelveHour ? hours % 12 || 12 : hours;
  const afternoon = hours >= 12;

  const tokens = tokenize(text);
  // The last hour, minute or second token written: "m" after an hour is a minute.
  let lastTime: Code | undefined;
  const written = tokens.map((token, index) => {
    if ("text" in token) return token.text;
    const { code } = token;
    switch (code) {
      case "yyyy":
        return String(moment.getUTCFullYear());
      case "yy":
        return two(moment.getUTCFullYear() % 100);
      case "mmmm":
        return monthNames[moment.getUTCMonth()];
      case "mmm":
        return monthNames[moment.getUTCMonth()].slice(0, 3);
      case "mm":
      case "m": {
        if (meansMinutes(tokens, index, lastTime)) {
          lastTime = code;
          return code === "mm" ? two(moment.getUTCMinutes()) : String(moment.getUTCMinutes());
        }
        const month = moment.getUTCMonth() + 1;
        return code === "mm" ? two(month) : String(month);
      }
      case "dddd":
        return weekdayNames[moment.getUTCDay()];
      case "ddd":
        return weekdayNames[moment.getUTCDay()].slice(0, 3);
      case "dd":
        return two(moment.getUTCDate());
      case "d":
        return String(moment.getUTCDate());
      case "hh":
      case "h":
        lastTime = code;
        return code === "hh" ? two(clockHour) : String(clockHour);
      case "ss":
      case "s":
        lastTime = code;
        return code === "ss" ? two(moment.getUTCSeconds()) : String(moment.getUTCSeconds());
      case "am/pm":
        return afternoon ? "PM" : "AM";
      case "a/p":
        return afternoon ? "P" : "A";
      case "上午/下午":
        return afternoon ? "下午" : "上午";
    }
  });
  return restoreLiterals(written.join(""), literals);
}
