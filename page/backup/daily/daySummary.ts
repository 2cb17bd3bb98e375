// What one day's backup holds, for choosing a day to bring lost data back from: when it was
// taken and how many phrases, accounts and pictures it would restore.
import { loadAccountEntries } from "../../accounts";
import { lockStatus } from "../../crypto/accountLock";
import { ACCOUNT_STORE_KEYS } from "../../crypto/accountStores";
import { deviceKeyOfRecord } from "../../crypto/deviceKey";
import { parseEnvelope } from "../../crypto/envelope";
import { decryptVault } from "../../vault/vaultEnvelope";
import { KEY_DEVICE_KEY, KEY_VAULT } from "../../storage/storageKeys";
import { kindOf } from "../../vault/types";
import { isTrashed } from "../../vault/views";
import { AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS } from "./dailyFile";
import { dailyBackupLabel } from "./dailyLabels";
import type { BackupStore } from "./dailyStores";
import { parseBackupPayload } from "./payload";
import { snapshotImageCount, type DataSnapshot } from "../snapshot/snapshot";

export interface DaySummary {
  /** When the backup was taken, ms; null when the file does not say. */
  savedAt: number | null;
  /** Live phrases; null when the vault does not open with the day's key. */
  phrases: number | null;
  /** Live accounts; null when they do not open with the day's key. */
  accounts: number | null;
  /** True when the day's accounts are sealed under the account password. */
  accountsLocked: boolean;
  pictures: number;
}

/** A read-only view of a snapshot's settings, for the readers that take a storage. */
function settingsStorage(settings: Record<string, string>): Storage {
  const keys = Object.keys(settings);
  const refuse = () => {
    throw new Error("a backup's settings are read only");
  };
  return {
    get length() {
      return keys.length;
    },
    key: (index: number) => keys[index] ?? null,
    getItem: (key: string) => (Object.hasOwn(settings, key) ? (settings[key] ?? null) : null),
    setItem: refuse,
    removeItem: refuse,
    clear: refuse,
  };
}

async function counted<T>(count: () => Promise<T>): Promise<T | null> {
  try {
    return await count();
  } catch {
    return null;
  }
}

export async function summarizeDay(payload: DataSnapshot, savedAt: unknown): Promise<DaySummary> {
  const settings = payload.localStorage;
  const storage = settingsStorage(settings);
  const stored = settings[KEY_DEVICE_KEY];
  const deviceKey = stored === undefined ? null : await counted(() => deviceKeyOfRecord(stored));
  const vaultText = settings[KEY_VAULT];
  const live = await counted(async () => {
    if (vaultText === undefined) return [];
    if (deviceKey === null) throw new Error("no device key");
    const vault = await decryptVault(parseEnvelope(vaultText), deviceKey);
    return vault.items.filter((item) => !isTrashed(item));
  });
  const accountRows = await counted(async () => {
    if (!ACCOUNT_STORE_KEYS.some((key) => settings[key] !== undefined)) return 0;
    if (deviceKey === null) throw new Error("no device key");
    return (await loadAccountEntries(deviceKey, storage)).entries.length;
  });
  const notes = live?.filter((item) => kindOf(item) === "secret").length;
  return {
    savedAt: typeof savedAt === "number" && Number.isFinite(savedAt) ? savedAt : null,
    phrases: live ? live.length - (notes ?? 0) : null,
    accounts: accountRows === null || notes === undefined ? null : accountRows + notes,
    accountsLocked: lockStatus(storage) === "encrypted",
    pictures: snapshotImageCount(payload),
  };
}

/** Reads the day's file; picture files are not needed to count its pictures. */
export async function readDaySummary(store: BackupStore, name: string): Promise<DaySummary> {
  const text = await store.read(name);
  const payload = parseBackupPayload(text, AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS);
  const savedAt = (JSON.parse(text) as { savedAt?: unknown }).savedAt;
  return summarizeDay(payload, savedAt);
}

const two = (n: number) => String(n).padStart(2, "0");

/** "M月D日 HH:MM" of the day, the time of day when the file says it. */
export function dayLabel(name: string, summary: DaySummary | undefined): string {
  const label = dailyBackupLabel(name);
  if (summary?.savedAt == null) return label;
  const at = new Date(summary.savedAt);
  return `${label} ${two(at.getHours())}:${two(at.getMinutes())}`;
}

function accountsText(summary: DaySummary): string {
  if (summary.accounts !== null) return `${summary.accounts} 个账号`;
  return summary.accountsLocked ? "账号已用密码加密" : "账号读不出";
}

/** "N 条话术、N 个账号、N 张图片", each as the day's file can tell. */
export function dayCountsText(summary: DaySummary): string {
  const phrases = summary.phrases === null ? "话术读不出" : `${summary.phrases} 条话术`;
  return `${phrases}、${accountsText(summary)}、${summary.pictures} 张图片`;
}

/** What a restore over lost data brings back from the day, and which stored pictures stay. */
export function addBackConfirmText(
  label: string,
  summary: DaySummary,
  kept: number,
  unreadable: number,
): string {
  let text = `继续会用 ${label} 的备份恢复 ${dayCountsText(summary)}。`;
  if (kept > 0) text += `本机现有、这份备份里没有的 ${kept} 张图片会留下，名字和目录不变。`;
  if (unreadable > 0) text += `另有 ${unreadable} 张图片用这份备份的密钥打不开，不会保留。`;
  return text + "恢复前会先留一份现有内容，出错会自动恢复。";
}
