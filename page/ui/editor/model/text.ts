// Code-point helpers and folder names. `resolveFolderName` is the vault's
// folder-name rule; switch to the vault module's export once it exists.

/** The first `max` code points of the text. */
export function cutCodePoints(text: string, max: number): string {
  const points = [...text];
  return points.length <= max ? text : points.slice(0, max).join("");
}

export function codePointLength(text: string): number {
  return [...text].length;
}

/** Trimmed and cut to 30 code points. */
export function resolveFolderName(name: string): string {
  return cutCodePoints(name.trim(), 30);
}
