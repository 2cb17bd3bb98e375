// What a failed restore, and a copy an interrupted one left, say to the user. The words follow
// what storage holds against the pre-import copy, never which step of the restore failed: a
// step that failed may have changed nothing, and one that worked may have been undone.
import { ACCOUNT_STORE_KEYS } from "../../crypto/accountStores";
import { KEY_ACCOUNT_LOCK, KEY_DEVICE_KEY, KEY_VAULT } from "../../storage/storageKeys";
import { IMAGES_DB, type DataSnapshot, type DatabaseRecords } from "../snapshot/snapshot";

/** The parts of the stored contents a user knows by name, in the order they are named. */
export type ContentArea = "phrases" | "accounts" | "pictures" | "settings";

const AREA_NAMES: Record<ContentArea, string> = {
  phrases: "话术和笔记",
  accounts: "账号",
  pictures: "图片",
  settings: "设置",
};
const AREA_ORDER: readonly ContentArea[] = ["phrases", "accounts", "pictures", "settings"];

const PICTURE_SALT_ID = "settings";
const ACCOUNT_KEYS: ReadonlySet<string> = new Set([...ACCOUNT_STORE_KEYS, KEY_ACCOUNT_LOCK]);

function areaOfKey(key: string): ContentArea {
  // The device key is what opens the phrases (and the pictures); a different one is a different
  // vault.
  if (key === KEY_VAULT || key === KEY_DEVICE_KEY) return "phrases";
  return ACCOUNT_KEYS.has(key) ? "accounts" : "settings";
}

/** JSON with object keys sorted, so records that hold the same values compare equal. */
function canonical(value: unknown): string {
  if (Array.isArray(value)) return "[" + value.map(canonical).join(",") + "]";
  if (typeof value === "object" && value !== null) {
    const entries = Object.keys(value)
      .sort()
      .map((key) => JSON.stringify(key) + ":" + canonical((value as Record<string, unknown>)[key]));
    return "{" + entries.join(",") + "}";
  }
  return JSON.stringify(value ?? null);
}

const isSaltRecord = (record: unknown) =>
  (record as { id?: unknown } | null)?.id === PICTURE_SALT_ID;

/**
 * A database's records with empty stores left out: an empty store holds what no store holds.
 * The salt record alone holds no picture (the store makes a new one when it is missing), so a
 * database with nothing else counts as empty too.
 */
function pictureRecords(records: DatabaseRecords | undefined): string {
  const held = Object.entries(records ?? {}).filter(([, list]) => list.length > 0);
  if (held.every(([, list]) => list.every(isSaltRecord))) return canonical({});
  return canonical(Object.fromEntries(held));
}

/**
 * The areas whose records differ between the two snapshots. Thumbnails are made again on demand
 * from the pictures, so they never count.
 */
export function changedAreas(stored: DataSnapshot, copy: DataSnapshot): ContentArea[] {
  const changed = new Set<ContentArea>();
  const keys = new Set([...Object.keys(stored.localStorage), ...Object.keys(copy.localStorage)]);
  for (const key of keys) {
    if (stored.localStorage[key] !== copy.localStorage[key]) changed.add(areaOfKey(key));
  }
  if (pictureRecords(stored.indexedDB[IMAGES_DB]) !== pictureRecords(copy.indexedDB[IMAGES_DB])) {
    changed.add("pictures");
  }
  return AREA_ORDER.filter((area) => changed.has(area));
}

/** Whether the two snapshots hold the same contents, thumbnails aside. */
export function sameContents(stored: DataSnapshot, copy: DataSnapshot): boolean {
  return changedAreas(stored, copy).length === 0;
}

const within = (cause: string) => (cause === "" ? "" : "（" + cause + "）");

/** Said when making the pre-import copy failed: nothing was replaced. */
export function safetyCopyFailedText(cause: string): string {
  return "没能先备份现有内容" + within(cause) + "，所以没有导入。现有内容没有改动。";
}

/** Said when storage holds what it held before the restore began. */
export function rolledBackText(cause: string): string {
  return "导入没有成功" + within(cause) + "。现有内容已经原样保留，没有改动。";
}

/** Said when storage holds neither the old contents nor the new: the copy stays for later. */
export function restoreBrokenText(cause: string): string {
  return (
    "导入中断了" + within(cause) + "，而且没能恢复原来的内容。请不要关闭这个窗口，马上联系管理员。"
  );
}

/**
 * The words a failed restore ends with, given what storage holds now and the pre-import copy
 * (both as `comparableSnapshot` gives them; null when storage cannot be read) and the cause in the user's words ("" when none is
 * known): that nothing changed exactly when the two hold the same contents.
 */
export function restoreFailureWords(
  stored: DataSnapshot | null,
  copy: DataSnapshot,
  cause = "",
): string {
  // Storage that cannot be read is not known to be whole.
  return stored !== null && sameContents(stored, copy)
    ? rolledBackText(cause)
    : restoreBrokenText(cause);
}

/** The words of a copy left by a restore whose end nobody saw, when nothing better is known. */
export const LEFTOVER_UNKNOWN =
  "上一次导入没有完成，导入前的内容还留着一份。放回去会用它替换现在的全部内容，导入之后存下的改动会丢掉。";

/**
 * What a copy left by an interrupted restore means for today's records: null when it holds the
 * same contents (nothing to offer, it is dropped without a word), else what putting it back
 * replaces.
 */
export function leftoverCopyWords(stored: DataSnapshot, copy: DataSnapshot): string | null {
  const areas = changedAreas(stored, copy);
  if (areas.length === 0) return null;
  return (
    "上一次导入没有完成，导入前的内容还留着一份。现在的" +
    areas.map((area) => AREA_NAMES[area]).join("、") +
    "和它不一样：放回去会把这些换回导入前的样子，导入之后存下的改动会丢掉。"
  );
}
