// The account area's lock state for the hub: closes again whenever the account view is left.
import { useCallback, useEffect, useState } from "react";
import { hasAccountLock, lockStatus, type LockStatus } from "../../crypto/accountLock";
import {
  areaKeyText,
  areaLocked,
  initialAreaState,
  leaveArea,
  lockChanged,
  showsLockScreen,
  unlockArea,
  type AccountAreaState,
} from "./areaState";

export interface AccountArea {
  state: AccountAreaState;
  deviceKey: string;
  /** The key that reads the account stores; undefined while they stay closed. */
  keyText: string | undefined;
  showLockScreen: boolean;
  /** Told to the settings dialog. */
  locked: boolean;
  unlock: (dataKey?: string) => void;
  onLockChanged: (mode: LockStatus, key?: string) => void;
  setSelecting: (selecting: boolean) => void;
}

export function useAccountArea(accountView: boolean, deviceKey: () => string): AccountArea {
  const [state, setState] = useState(() => initialAreaState(hasAccountLock(), lockStatus()));

  useEffect(() => {
    if (!accountView) setState(leaveArea);
  }, [accountView]);

  const unlock = useCallback(
    (dataKey?: string) => setState((current) => unlockArea(current, deviceKey(), dataKey)),
    [deviceKey],
  );
  const onLockChanged = useCallback(
    (mode: LockStatus, key?: string) =>
      setState((current) => lockChanged(current, mode, accountView, key)),
    [accountView],
  );
  const setSelecting = useCallback(
    (selecting: boolean) => setState((current) => ({ ...current, selecting })),
    [],
  );

  return {
    state,
    deviceKey: deviceKey(),
    keyText: areaKeyText(state, deviceKey()),
    showLockScreen: showsLockScreen(state, accountView),
    locked: areaLocked(state, accountView),
    unlock,
    onLockChanged,
    setSelecting,
  };
}
