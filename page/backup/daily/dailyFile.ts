// The daily backup file, its picture references and the names both kinds of
// file go by.
import { toHex } from "../../crypto/base64";
import { stringifyInSlices } from "./slicedText";
import { type DataSnapshot } from "../snapshot/snapshot";

export const AUTO_BACKUP_FORMAT = "quillet-auto-backup";
export const DAILY_BACKUP_VERSIONS = [1, 2] as const;

export type DailyBackupFile =
  | { format: typeof AUTO_BACKUP_FORMAT; version: 1; savedAt: number; payload: DataSnapshot }
  | {
      format: typeof AUTO_BACKUP_FORMAT;
      version: 2;
      savedAt: number;
      imageBytes: number;
      payload: DataSnapshot;
    };

/** Stands for one byte value kept as a shared picture file. */
export interface ImageRef {
  $ref: string;
  size: number;
}

export function isImageRef(value: unknown): value is ImageRef {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  const ref = value as Record<string, unknown>;
  return (
    keys.length === 2 &&
    typeof ref.$ref === "string" &&
    typeof ref.size === "number" &&
    keys.includes("$ref") &&
    keys.includes("size")
  );
}

const DAILY_NAME = /^quillet-auto-(\d{4})-(\d{2})-(\d{2})\.json$/;
const IMAGE_NAME = /^[0-9a-f]{64}\.bin$/;

/** The date a daily backup name carries, by shape only; null for any other name. */
export function parseDailyBackupName(
  name: string,
): { year: number; month: number; day: number } | null {
  const match = DAILY_NAME.exec(name);
  if (!match) return null;
  return { year: Number(match[1]), month: Number(match[2]), day: Number(match[3]) };
}

export function isDailyBackupName(name: string): boolean {
  return parseDailyBackupName(name) !== null;
}

export function isImageFileName(name: string): boolean {
  return IMAGE_NAME.test(name);
}

const two = (n: number) => String(n).padStart(2, "0");

/** "quillet-auto-YYYY-MM-DD.json" for the local date of `time`. */
export function dailyBackupName(time: number): string {
  const date = new Date(time);
  const year = String(date.getFullYear()).padStart(4, "0");
  return `quillet-auto-${year}-${two(date.getMonth() + 1)}-${two(date.getDate())}.json`;
}

/** The picture file name of the bytes: their SHA-256 in lower-case hex, then ".bin". */
export async function imageFileName(bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", bytes);
  return `${toHex(new Uint8Array(digest))}.bin`;
}

/**
 * Levels of a daily file opened member by member when its text is built: the
 * file, the payload, its two parts, each database and each store's records.
 */
const DAILY_FILE_DEPTH = 5;

/**
 * The text of a daily file (JSON.stringify of it), built in slices between
 * which the page has its turns: version 2 only when the payload refers to
 * picture files.
 */
export function dailyBackupText(
  payload: DataSnapshot,
  savedAt: number,
  imageBytes: number | null,
): Promise<string> {
  const file: DailyBackupFile =
    imageBytes === null
      ? { format: AUTO_BACKUP_FORMAT, version: 1, savedAt, payload }
      : { format: AUTO_BACKUP_FORMAT, version: 2, savedAt, imageBytes, payload };
  return stringifyInSlices(file, DAILY_FILE_DEPTH);
}

/** Every `ImageRef` inside `value`, depth first. */
export function collectImageRefs(value: unknown, into: ImageRef[] = []): ImageRef[] {
  if (isImageRef(value)) into.push(value);
  else if (Array.isArray(value)) for (const member of value) collectImageRefs(member, into);
  else if (typeof value === "object" && value !== null) {
    for (const member of Object.values(value)) collectImageRefs(member, into);
  }
  return into;
}
