// The mark by which the settings search finds a row or a note, whichever block renders it.
export const SETTINGS_ROW_ATTRIBUTE = "data-settings-row";

/** Spread on a row or a note of a settings block. */
export const settingsRowMark = { [SETTINGS_ROW_ATTRIBUTE]: "" } as const;
