/**
 * The account lock's views.
 *
 * LockScreen: shown while the account area is locked; onUnlock gets the data key (encrypting
 * lock) or nothing (door lock: the device key applies).
 * AccountPasswordSettings: the settings rows. Its forms carry `data-own-escape` and keep Escape
 * to themselves.
 * RecoveryCloseConfirm: asked before the settings close while a recovery code shows.
 */
export { LockScreen } from "./LockScreen";
export { AccountPasswordSettings } from "./AccountPasswordSettings";
export { RecoveryCloseConfirm } from "./RecoveryCloseConfirm";
export type { LockStatus } from "../../crypto/accountLock";
