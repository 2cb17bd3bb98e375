// The account area's lock state as pure transitions: which key opens the stores, when the
// lock screen shows, and how leaving the page or switching the lock changes it.
import type { LockStatus } from "../../crypto/accountLock";

export interface AccountAreaState {
  hasLock: boolean;
  lockStatus: LockStatus;
  unlocked: boolean;
  /** The key given by the last unlock; empty while locked. */
  unlockKey: string;
  selecting: boolean;
}

export function initialAreaState(hasLock: boolean, status: LockStatus): AccountAreaState {
  return { hasLock, lockStatus: status, unlocked: false, unlockKey: "", selecting: false };
}

/** The key that reads the account stores, or undefined while they stay closed. */
export function areaKeyText(state: AccountAreaState, deviceKey: string): string | undefined {
  if (!state.hasLock) return deviceKey;
  return state.unlocked && state.unlockKey !== "" ? state.unlockKey : undefined;
}

export function showsLockScreen(state: AccountAreaState, accountView: boolean): boolean {
  return accountView && state.hasLock && !state.unlocked;
}

/** What the settings dialog is told: the area counts as locked unless it is open on screen. */
export function areaLocked(state: AccountAreaState, accountView: boolean): boolean {
  return state.hasLock && !(accountView && state.unlocked);
}

/** A door lock hands over no key of its own: the device key applies. */
export function unlockArea(
  state: AccountAreaState,
  deviceKey: string,
  dataKey?: string,
): AccountAreaState {
  return { ...state, unlocked: true, unlockKey: dataKey ?? deviceKey };
}

/** Leaving the account view closes the area again. */
export function leaveArea(state: AccountAreaState): AccountAreaState {
  if (!state.unlocked && state.unlockKey === "" && !state.selecting) return state;
  return { ...state, unlocked: false, unlockKey: "", selecting: false };
}

/** The settings rows report (mode, key) after switching or changing the lock. */
export function lockChanged(
  state: AccountAreaState,
  mode: LockStatus,
  accountView: boolean,
  key?: string,
): AccountAreaState {
  const hasLock = mode !== "none";
  const unlockKey = key ?? "";
  return {
    ...state,
    hasLock,
    lockStatus: mode,
    unlockKey,
    unlocked: hasLock && accountView && unlockKey !== "",
  };
}
