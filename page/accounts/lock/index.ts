/**
 * The account lock's views.
 *
 * LockScreen ({ deviceKey, onUnlock }): shown while the account area is locked; onUnlock gets the
 * data key (encrypting lock) or nothing (door lock: the device key applies).
 * AccountPasswordSettings ({ mode, deviceKey, onChanged, onCodeShowing }): the settings rows;
 * onChanged(mode, dataKey?) after a switch or password change, onCodeShowing(shown) while a
 * recovery code is on screen. Its forms carry `data-own-escape` and keep Escape to themselves.
 * RecoveryCloseConfirm ({ onCancel, onConfirm }): asked before the settings close while a code shows.
 */
export { LockScreen, type LockScreenProps } from "./LockScreen";
export {
  AccountPasswordSettings,
  type AccountPasswordSettingsProps,
} from "./AccountPasswordSettings";
export { RecoveryCodeView, type RecoveryCodeViewProps } from "./RecoveryCodeView";
export { CopyCodeButton, type CopyCodeButtonProps } from "./CopyCodeButton";
export { RecoveryCloseConfirm, type RecoveryCloseConfirmProps } from "./RecoveryCloseConfirm";
export { hasAccountLock, lockStatus, type LockStatus } from "../../crypto/accountLock";
