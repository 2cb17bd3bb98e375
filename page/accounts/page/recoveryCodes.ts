// Recovery codes pasted as one text: split, trimmed, deduplicated, then checked.
export const RECOVERY_MAX_CODES = 50;
export const RECOVERY_MAX_CODE_POINTS = 80;

export function parseRecoveryCodes(text: string): string[] {
  const seen = new Set<string>();
  for (const piece of text.split(/[\r\n,;，；]+/)) {
    const code = piece.trim();
    if (code !== "") seen.add(code);
  }
  return [...seen];
}

/** The first problem with a recovery-code form, or "" when it can be saved. */
export function checkRecoveryCodes(name: string, codes: readonly string[]): string {
  if (name.trim() === "") return "请填写名称";
  if (codes.length === 0) return "请粘贴恢复码，一行一个";
  if (codes.length > RECOVERY_MAX_CODES) return "最多 50 个恢复码";
  if (codes.some((code) => [...code].length > RECOVERY_MAX_CODE_POINTS))
    return "有一行太长了，看起来不是恢复码";
  return "";
}
