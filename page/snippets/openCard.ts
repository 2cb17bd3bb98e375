// The expanded row, remembered across restarts.
import { KEY_OPEN_CARD } from "../storage/storageKeys";

export function readOpenCard(): string {
  try {
    return globalThis.localStorage?.getItem(KEY_OPEN_CARD) ?? "";
  } catch {
    return "";
  }
}

export function writeOpenCard(id: string): void {
  try {
    if (id === "") globalThis.localStorage?.removeItem(KEY_OPEN_CARD);
    else globalThis.localStorage?.setItem(KEY_OPEN_CARD, id);
  } catch {
    // Losing the open card only loses which row opens after a restart.
  }
}
