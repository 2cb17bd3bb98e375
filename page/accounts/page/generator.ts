// Random passwords: one character of each class, filled from all of them, shuffled.
const LOWER = "abcdefghijkmnopqrstuvwxyz";
const UPPER = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const DIGITS = "23456789";
const SYMBOLS = "!@#$%^&*-_=+?";
export const PASSWORD_CLASSES = [LOWER, UPPER, DIGITS, SYMBOLS] as const;
const ALL = PASSWORD_CLASSES.join("");

export const PASSWORD_MIN = 8;
export const PASSWORD_MAX = 64;
const RANGE = 2 ** 32;

/** A uniform whole number in [0, n): values above the last full multiple of n are redrawn. */
export function randomIndex(n: number): number {
  const limit = Math.floor(RANGE / n) * n;
  const draw = new Uint32Array(1);
  for (;;) {
    crypto.getRandomValues(draw);
    if (draw[0] < limit) return draw[0] % n;
  }
}

export function generatePassword(length = 16): string {
  const whole = Number.isFinite(length) ? Math.trunc(length) : 16;
  const n = Math.min(PASSWORD_MAX, Math.max(PASSWORD_MIN, whole));
  const chars = PASSWORD_CLASSES.map((set) => set[randomIndex(set.length)]);
  while (chars.length < n) chars.push(ALL[randomIndex(ALL.length)]);
  for (let i = n - 1; i >= 1; i--) {
    const j = randomIndex(i + 1);
    [chars[i], chars[j]] = [chars[j], chars[i]];
  }
  return chars.join("");
}
