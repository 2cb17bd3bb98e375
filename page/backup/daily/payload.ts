// Backup files whose `payload` field is a snapshot in the clear (the daily backups).
import { BackupError, NOT_QUILLET_BACKUP } from "../errors";
import { checkSnapshot, type DataSnapshot } from "../snapshot/snapshot";

export function parseBackupPayload(
  text: string,
  formatName: string,
  acceptedVersions: readonly number[] = [1],
): DataSnapshot {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new BackupError(NOT_QUILLET_BACKUP);
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw new BackupError(NOT_QUILLET_BACKUP);
  }
  const file = value as Record<string, unknown>;
  if (
    file.format !== formatName ||
    typeof file.version !== "number" ||
    !acceptedVersions.includes(file.version)
  ) {
    throw new BackupError(NOT_QUILLET_BACKUP);
  }
  return checkSnapshot(file.payload);
}
