// The copy of the account stores taken before the first switch-on. It goes
// once the new encryption has opened every store in three later page loads.
import { KEY_ACCOUNT_PREMIGRATION } from "../storage/storageKeys";
import { lockPhase, lockStatus } from "./accountLock";
import { readAccountStores, type AccountKeySnapshot } from "./accountStores";
import { pageSessionId } from "./pageSession";

export interface PremigrationCopy {
  version: 1;
  at: number;
  data: AccountKeySnapshot;
  session: string;
  unlocks: string[];
}

export type PremigrationCount =
  "none" | "pending" | "unreadable" | "same-session" | "already-counted" | "counted" | "deleted";

const UNLOCKS_TO_DELETE = 3;

export function hasPremigrationCopy(storage: Storage = globalThis.localStorage): boolean {
  const text = storage.getItem(KEY_ACCOUNT_PREMIGRATION);
  return text !== null && text !== "";
}

/** The stored copy; null when there is none or it is unreadable. */
export function readPremigrationCopy(
  storage: Storage = globalThis.localStorage,
): PremigrationCopy | null {
  const text = storage.getItem(KEY_ACCOUNT_PREMIGRATION);
  if (text === null || text === "") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const copy = value as Record<string, unknown>;
  if (typeof copy.data !== "object" || copy.data === null) return null;
  return {
    version: 1,
    at: typeof copy.at === "number" ? copy.at : 0,
    data: copy.data as AccountKeySnapshot,
    session: typeof copy.session === "string" ? copy.session : "",
    unlocks: Array.isArray(copy.unlocks)
      ? copy.unlocks.filter((id): id is string => typeof id === "string")
      : [],
  };
}

export function writePremigrationCopy(
  copy: PremigrationCopy,
  storage: Storage = globalThis.localStorage,
): void {
  storage.setItem(KEY_ACCOUNT_PREMIGRATION, JSON.stringify(copy));
}

export function deletePremigrationCopy(storage: Storage = globalThis.localStorage): void {
  storage.removeItem(KEY_ACCOUNT_PREMIGRATION);
}

/**
 * Counts an unlock with the data key toward deleting the copy: one count per
 * later page load whose unlock read every store.
 */
export async function countPremigrationUnlock(
  keyText: string,
  storage: Storage = globalThis.localStorage,
  session: string = pageSessionId(),
): Promise<PremigrationCount> {
  if (!hasPremigrationCopy(storage)) return "none";
  if (lockStatus(storage) !== "encrypted" || lockPhase(storage) !== "ready") return "pending";
  const copy = readPremigrationCopy(storage);
  if (!copy) return "unreadable";
  if (copy.session === session) return "same-session";
  if (copy.unlocks.includes(session)) return "already-counted";
  try {
    await readAccountStores(keyText, storage);
  } catch {
    return "unreadable";
  }
  const latest = readPremigrationCopy(storage);
  if (!latest) return hasPremigrationCopy(storage) ? "unreadable" : "none";
  const unlocks = [...latest.unlocks.filter((id) => id !== session), session];
  if (unlocks.length >= UNLOCKS_TO_DELETE) {
    deletePremigrationCopy(storage);
    return "deleted";
  }
  writePremigrationCopy({ ...latest, unlocks }, storage);
  return "counted";
}
