// Reading, storing and pushing the preferences of the table.
import { desktopBridge } from "../bridge/desktop";
import { setItemMirrored } from "../storage/mirroredWrite";
import {
  preferenceRow,
  preferencesFrom,
  type PreferenceField,
  type Preferences,
  type Theme,
} from "./preferenceTable";

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** The allowed value whose text form equals the stored text, else the default. */
export function readPreference<T extends string | number>(
  key: string,
  allowed: readonly T[],
  fallback: T,
): T {
  let stored: string | null = null;
  try {
    stored = storage()?.getItem(key) ?? null;
  } catch {
    return fallback;
  }
  return allowed.find((value) => String(value) === stored) ?? fallback;
}

/**
 * Stores a preference; settles once the shell's mirror holds it. A failure leaves the stored
 * value as it was and is thrown, for the setting to be shown back and the user told.
 */
export async function writePreference(key: string, value: string | number): Promise<void> {
  const target = storage();
  if (target) await setItemMirrored(target, key, String(value));
}

export function readPreferences(): Preferences {
  return preferencesFrom((row) =>
    readPreference<string | number>(row.key, row.words, row.fallback),
  );
}

/** Hands the value to the shell when the shell applies this preference. */
export function pushPreference<F extends PreferenceField>(field: F, value: Preferences[F]): void {
  const member = preferenceRow(field).push;
  if (member) desktopBridge()?.[member]?.(String(value));
}

/** `system` leaves the palette to the system's colour-scheme preference. */
export function applyThemeAttribute(theme: Theme, root: HTMLElement): void {
  if (theme === "system") delete root.dataset.theme;
  else root.dataset.theme = theme;
}
