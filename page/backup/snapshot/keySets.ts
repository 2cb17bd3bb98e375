// Which prefixed storage keys a snapshot carries and a restore touches.
export {
  NEVER_EXPORTED_KEYS,
  NOT_COLLECTED_KEYS,
  KEPT_BY_RESTORE_KEYS,
  isPageKey,
  pageKeysOf,
} from "../../vault/snapshotKeys";
