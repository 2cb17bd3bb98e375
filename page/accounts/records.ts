// Shape checks of stored account records. The stores hand back whatever they decrypt; a record
// that fails its check is never drawn or imported, but stays in its store untouched.
import { isBase32Secret } from "./totp/base32";
import type { TotpAccount } from "./totp/account";
import type { AccountItem } from "./types";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isText = (value: unknown): value is string => typeof value === "string";
const isTime = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

const optional = (value: unknown, check: (value: unknown) => boolean) =>
  value === undefined || check(value);

const textFields = (record: Fields, names: readonly string[]) =>
  names.every((name) => isText(record[name]));

/**
 * The fields every entry of the list carries: an id and the list's own marks. Records made
 * elsewhere may lack their times, which nothing draws but the editors' "上次修改".
 */
function hasEntryBasics(record: Fields): boolean {
  return (
    isText(record.id) &&
    record.id !== "" &&
    optional(record.createdAt, isTime) &&
    optional(record.updatedAt, isTime) &&
    optional(record.pinned, (value) => typeof value === "boolean") &&
    optional(record.lastUsedAt, isTime) &&
    optional(record.trashedAt, isTime)
  );
}

const ITEM_FIELDS: Record<string, (record: Fields) => boolean> = {
  login: (record) =>
    textFields(record, ["name", "url", "username", "password", "note"]) &&
    optional(record.totpId, isText),
  payment: (record) =>
    textFields(record, ["kind", "name"]) &&
    isObject(record.fields) &&
    Object.values(record.fields).every(isText),
  apikey: (record) =>
    textFields(record, ["name", "service", "key", "secret", "endpoint", "expires"]),
  recovery: (record) =>
    textFields(record, ["name", "site", "note"]) &&
    Array.isArray(record.codes) &&
    record.codes.every(isText),
};

function isEntryMark(record: Fields): boolean {
  return (
    isText(record.id) &&
    isText(record.target) &&
    record.id === "mark:" + record.target &&
    optional(record.as, isText) &&
    optional(record.site, isText) &&
    isTime(record.updatedAt)
  );
}

/** A record of the account item store that the list and the editors can show. */
export function isAccountItem(value: unknown): value is AccountItem {
  if (!isObject(value)) return false;
  if (value.type === "mark") return isEntryMark(value);
  const fields =
    isText(value.type) && Object.hasOwn(ITEM_FIELDS, value.type) ? ITEM_FIELDS[value.type] : null;
  return fields !== null && hasEntryBasics(value) && isTime(value.updatedAt) && fields(value);
}

/** An account of the one-time-code store that can make codes. */
export function isTotpAccount(value: unknown): value is TotpAccount {
  return (
    isObject(value) &&
    hasEntryBasics(value) &&
    textFields(value, ["issuer", "name"]) &&
    isText(value.secret) &&
    isBase32Secret(value.secret) &&
    (value.digits === 6 || value.digits === 7 || value.digits === 8) &&
    Number.isInteger(value.period) &&
    (value.period as number) >= 10 &&
    (value.period as number) <= 120 &&
    (value.algorithm === "SHA1" || value.algorithm === "SHA256" || value.algorithm === "SHA512")
  );
}

export interface CheckedRecords<T> {
  records: T[];
  /** How many stored records failed their check. */
  skipped: number;
}

export function checkRecords<T>(
  list: readonly unknown[],
  isValid: (value: unknown) => value is T,
): CheckedRecords<T> {
  const records = list.filter(isValid);
  return { records, skipped: list.length - records.length };
}

/** The account list's note about records it could not show. */
export const skippedRecordsText = (count: number) =>
  "有 " + count + " 条账号记录读不出来，没有显示。它们仍留在本机，没有删除。";
