// The marks the settings dialog reads in markup that other blocks render: the row mark by which
// its search finds a row or a note, the mark of a part that handles Escape itself, and the
// backdrop of a dialog opened over it.
export const SETTINGS_ROW_ATTRIBUTE = "data-settings-row";

/** Spread on a row or a note of a settings block. */
export const settingsRowMark = { [SETTINGS_ROW_ATTRIBUTE]: "" } as const;

/** Marks a part that handles Escape itself; the settings dialog then leaves the key alone. */
export const OWN_ESCAPE_ATTRIBUTE = "data-own-escape";
export const ownEscapeProps = { [OWN_ESCAPE_ATTRIBUTE]: "" } as const;

/**
 * The backdrop class of a dialog opened over the settings. While an element of this class is in
 * the document, the settings dialog leaves Escape alone, so one press closes only the dialog above.
 */
export const BACKUP_BACKDROP_CLASS = "backup-backdrop";
