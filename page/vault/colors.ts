// Automatic folder colours: each name hashes to a palette slot, probing on for a free one.

export const folderPalette: readonly string[] = [
  "#F06F7D",
  "#FF806B",
  "#F4B64A",
  "#E3C653",
  "#A5CE63",
  "#62C483",
  "#53C4A1",
  "#4DBFC4",
  "#67AFE2",
  "#7898E5",
  "#887FE2",
  "#A27DDF",
  "#BE78D3",
  "#D978BD",
  "#EB7DA1",
  "#C78ADE",
  "#E58B72",
  "#A58AE3",
  "#E783B1",
  "#ED7187",
];

export const neutralFolderColor = "#C7C7CC";

/** 32-bit FNV-1a over code points (each whole code point is XORed in, not its bytes). */
export function fnv1a32(text: string): number {
  let hash = 2166136261;
  for (const char of text) {
    hash ^= char.codePointAt(0)!;
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

/** Colour per trimmed name; the same set of names gives the same colours in any order. */
export function autoFolderColors(names: Iterable<string>): Map<string, string> {
  const unique = [...new Set(Array.from(names, (name) => name.trim()).filter(Boolean))];
  unique.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const size = folderPalette.length;
  const used = new Set<string>();
  const result = new Map<string, string>();
  for (const name of unique) {
    let index = fnv1a32(name) % size;
    let color = folderPalette[index]!;
    for (let tried = 1; used.has(color) && tried < size; tried += 1) {
      index = (index + 1) % size;
      color = folderPalette[index]!;
    }
    used.add(color);
    result.set(name, color);
  }
  return result;
}
