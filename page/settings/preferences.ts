// Stored preferences the settings read at start and push to the shell.
import {
  KEY_CLOSE_BEHAVIOR,
  KEY_MINI_HIDE_POLICY,
  KEY_THEME,
  KEY_TRASH_RETENTION_DAYS,
} from "../vault/storageKeys";
import { setItemMirrored } from "../vault/storageMirror";
import { defaultTrashRetentionDays, trashRetentionOptions } from "../vault/trash";

export type Theme = "system" | "light" | "dark";
export type CloseBehavior = "tray" | "taskbar" | "quit";
export type MiniHidePolicy = "hotkey" | "always" | "never";

export const themes: readonly Theme[] = ["system", "light", "dark"];
export const closeBehaviors: readonly CloseBehavior[] = ["tray", "taskbar", "quit"];
export const miniHidePolicies: readonly MiniHidePolicy[] = ["hotkey", "always", "never"];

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

export interface Preferences {
  theme: Theme;
  closeBehavior: CloseBehavior;
  miniHidePolicy: MiniHidePolicy;
  trashRetentionDays: number;
}

export function readPreferences(): Preferences {
  return {
    theme: readPreference(KEY_THEME, themes, "system"),
    closeBehavior: readPreference(KEY_CLOSE_BEHAVIOR, closeBehaviors, "tray"),
    miniHidePolicy: readPreference(KEY_MINI_HIDE_POLICY, miniHidePolicies, "hotkey"),
    trashRetentionDays: readPreference(
      KEY_TRASH_RETENTION_DAYS,
      trashRetentionOptions,
      defaultTrashRetentionDays,
    ),
  };
}

/** `system` leaves the palette to the system's colour-scheme preference. */
export function applyThemeAttribute(theme: Theme, root: HTMLElement): void {
  if (theme === "system") delete root.dataset.theme;
  else root.dataset.theme = theme;
}
