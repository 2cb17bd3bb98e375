// The stored preferences, one row each: the field the settings state holds it in, its storage
// key, the words (or numbers) it may take, the value it has without a stored one, and the bridge
// member it is pushed to, once at mount and on every change, when the shell applies it. The
// types of the values come from the words, so a new preference is one row here.
import type { QuilletDesktop } from "../bridge/desktop";
import {
  KEY_CLOSE_BEHAVIOR,
  KEY_MINI_HIDE_POLICY,
  KEY_THEME,
  KEY_TRASH_RETENTION_DAYS,
} from "../storage/storageKeys";
import { defaultTrashRetentionDays, trashRetentionOptions } from "../vault/trash";

/** A bridge member that takes one word and answers nothing. */
export type PushMember = {
  [M in keyof QuilletDesktop]-?: NonNullable<QuilletDesktop[M]> extends (word: string) => infer R
    ? Parameters<NonNullable<QuilletDesktop[M]>> extends [string]
      ? R extends void
        ? M
        : never
      : never
    : never;
}[keyof QuilletDesktop];

export interface PreferenceRow {
  field: string;
  key: string;
  words: readonly (string | number)[];
  fallback: string | number;
  push?: PushMember;
}

export const preferenceTable = [
  {
    field: "theme",
    key: KEY_THEME,
    words: ["system", "light", "dark"],
    fallback: "system",
    push: "setTheme",
  },
  {
    field: "closeBehavior",
    key: KEY_CLOSE_BEHAVIOR,
    words: ["tray", "taskbar", "quit"],
    fallback: "tray",
    push: "setCloseBehavior",
  },
  {
    field: "miniHidePolicy",
    key: KEY_MINI_HIDE_POLICY,
    words: ["hotkey", "always", "never"],
    fallback: "hotkey",
    push: "setMiniHidePolicy",
  },
  {
    field: "trashRetentionDays",
    key: KEY_TRASH_RETENTION_DAYS,
    words: trashRetentionOptions,
    fallback: defaultTrashRetentionDays,
  },
] as const satisfies readonly PreferenceRow[];

type Row = (typeof preferenceTable)[number];
export type PreferenceField = Row["field"];

export type Preferences = {
  -readonly [F in PreferenceField]: Extract<Row, { field: F }>["words"][number];
};

export type Theme = Preferences["theme"];
export type CloseBehavior = Preferences["closeBehavior"];
export type MiniHidePolicy = Preferences["miniHidePolicy"];

export function preferenceRow<F extends PreferenceField>(field: F): PreferenceRow {
  return preferenceTable.find((row) => row.field === field)!;
}

/** Every preference at the value `valueOf` gives its row: one of the row's words. */
export function preferencesFrom(valueOf: (row: Row) => string | number): Preferences {
  // The table holds every field once, so the entries make a whole `Preferences`.
  return Object.fromEntries(preferenceTable.map((row) => [row.field, valueOf(row)])) as Preferences;
}

/** Every preference at the value it has when nothing is stored. */
export function defaultPreferences(): Preferences {
  return preferencesFrom((row) => row.fallback);
}
