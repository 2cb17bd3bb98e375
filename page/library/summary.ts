// The text of a sync summary, and the stored URL and last summary.
import { KEY_SHARED_LIBRARY_LAST, KEY_SHARED_LIBRARY_URL } from "../storage/storageKeys";
import { flushMirror } from "../vault/storageMirror";
import type { SyncSummary } from "./merge";
import { UP_TO_DATE } from "./messages";

export function syncSummaryText(summary: SyncSummary): string {
  const parts: string[] = [];
  if (summary.added) parts.push("新增 " + summary.added + " 条");
  if (summary.updated) parts.push("更新 " + summary.updated + " 条");
  if (summary.keptMine) parts.push(summary.keptMine + " 条你改过的保留了你的版本");
  if (summary.retired) parts.push(summary.retired + " 条公司已停用");
  if (summary.restored) parts.push(summary.restored + " 条重新启用");
  return parts.length > 0 ? parts.join("，") : UP_TO_DATE;
}

/** Whether a sync changed something worth a toast (restoring alone is not). */
export function worthAnnouncing(summary: SyncSummary): boolean {
  return summary.added + summary.updated + summary.keptMine + summary.retired > 0;
}

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

export function readLibraryUrl(): string {
  try {
    return (storage()?.getItem(KEY_SHARED_LIBRARY_URL) ?? "").trim();
  } catch {
    return "";
  }
}

export function writeLibraryUrl(url: string): void {
  try {
    const target = storage();
    target?.setItem(KEY_SHARED_LIBRARY_URL, url.trim());
    if (target) flushMirror(target);
  } catch {
    // A full or refused storage keeps the old address; the field still shows the new one.
  }
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

export function readSyncSummary(): SyncSummary | undefined {
  let value: unknown;
  try {
    value = JSON.parse(storage()?.getItem(KEY_SHARED_LIBRARY_LAST) ?? "null");
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null) return undefined;
  const record = value as Record<string, unknown>;
  if (typeof record.at !== "number") return undefined;
  return {
    at: record.at,
    total: count(record.total),
    added: count(record.added),
    updated: count(record.updated),
    keptMine: count(record.keptMine),
    retired: count(record.retired),
    restored: count(record.restored),
    skipped: count(record.skipped),
  };
}

export function writeSyncSummary(summary: SyncSummary): void {
  try {
    storage()?.setItem(KEY_SHARED_LIBRARY_LAST, JSON.stringify(summary));
  } catch {
    // The summary is only shown again when the section opens; losing it loses nothing else.
  }
}
