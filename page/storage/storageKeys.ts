// Every local-storage key the page uses. Modules import the names from here so
// that the full backup, the storage budget and the features agree on them.

/** Keys with this prefix count toward the storage budget. */
export const STORAGE_KEY_PREFIX = "quillet.";

/** Main vault, an encrypted envelope. */
export const KEY_VAULT = "quillet.vault.v1";
/** Device key, stored wrapped. */
export const KEY_DEVICE_KEY = "quillet.device-key.v1";
/** Account item store (envelope). */
export const KEY_ACCOUNT_ITEMS = "quillet.vault-items.v1";
/** One-time-code store (envelope). */
export const KEY_TOTP = "quillet.totp.v1";
/** Site-icon cache (envelope). */
export const KEY_SITE_ICONS = "quillet.site-icons.v1";
/** Account lock record. */
export const KEY_ACCOUNT_LOCK = "quillet.account-lock.v1";
/** Copy of the account stores taken before their encryption migration. */
export const KEY_ACCOUNT_PREMIGRATION = "quillet.account-premigration.v1";
/** "1" once the account samples were offered. */
export const KEY_VAULT_SAMPLES = "quillet.vault.samples.v2";
/** Pinned placeholder values. */
export const KEY_PINNED_VALUES = "quillet.pinned-values.v1";
/** "0" or "1": the placeholder value strip is collapsed. */
export const KEY_VALUES_COLLAPSED = "quillet.values-collapsed";
/** Id of the expanded list row. */
export const KEY_OPEN_CARD = "quillet.open-card";
/** `tray` (default), `taskbar` or `quit`. */
export const KEY_CLOSE_BEHAVIOR = "quillet.close-behavior";
/** `system` (default), `light` or `dark`. */
export const KEY_THEME = "quillet.theme";
/** `hotkey` (default), `always` or `never`. */
export const KEY_MINI_HIDE_POLICY = "quillet.mini-hide-policy";
/** 0, 7 (default), 30 or 90. */
export const KEY_TRASH_RETENTION_DAYS = "quillet.trash-retention-days";
/** Gallery layout: "list", else the grid. */
export const KEY_IMAGE_VIEW = "quillet.image-view";
/** The user's own compression-service key (wrapped). */
export const KEY_TINIFY_KEY = "quillet.tinify.key.v1";
/** Monthly compression counter. */
export const KEY_TINIFY_USAGE = "quillet.tinify.usage.v1";
/** Rotation state of the default compression-service keys. */
export const KEY_TINIFY_ROTATION = "quillet.tinify.rotation.v1";
/** AI settings. */
export const KEY_AI_SETTINGS = "quillet.ai-settings.v1";
/** AI key of the browser-only build (wrapped). */
export const KEY_AI_KEY_WEB = "quillet.ai-key.web.v1";
/** Daily backup switch. */
export const KEY_AUTO_BACKUP_ENABLED = "quillet.auto-backup.enabled";
/** Last daily backup failure. */
export const KEY_AUTO_BACKUP_LAST_ERROR = "quillet.auto-backup.last-error";
/** Daily backups of the browser-only build. */
export const KEY_WEB_BACKUPS = "quillet.web-backups.v1";
/** Time of the last snippet backup export, ms. */
export const KEY_LAST_BACKUP_AT = "quillet.last-backup-at";
/** Company phrase library address. */
export const KEY_SHARED_LIBRARY_URL = "quillet.shared-library-url";
/** Summary of the last company library sync. */
export const KEY_SHARED_LIBRARY_LAST = "quillet.shared-library-last";
/** Version whose update banner was dismissed. */
export const KEY_UPDATE_DISMISSED = "quillet.update-dismissed";
/** Write sequence number of the storage mirror this storage matches. */
export const KEY_MIRROR_SEQ = "quillet.mirror-seq.v1";
/** One-shot view memo for a reload. Note the colon: it is outside the budget. */
export const KEY_REFRESH_CONTEXT = "quillet:refresh-context";
