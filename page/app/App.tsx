// The page: start screens, then the window of the opened vault.
import { useCallback, useEffect, useState } from "react";
import { createVaultStore, type VaultStore } from "../vault/vaultStore";
import {
  desktopDailyBackups,
  desktopDailyDeviceKey,
  LoadingScreen,
  StartupErrorScreen,
} from "./layout/StartScreens";
import { useAutomation } from "../automation";
import { putBackCutOffRestore } from "../backup";
import { useAppWindow } from "./useAppWindow";
import { useClickAway } from "./useClickAway";
import { useHub } from "./useHub";
import { useSharedLibrary } from "../library";

export function App({ store }: { store?: VaultStore }) {
  const [ownStore] = useState(
    () =>
      store ??
      createVaultStore({
        hasDailyBackups: async () => (await desktopDailyBackups()).length > 0,
        dailyDeviceKey: desktopDailyDeviceKey,
        putBackCutOffRestore,
      }),
  );
  // The hub reads stored records as it first renders (preferences, the lock): it waits for the
  // start's check, so that what the check brings back is what the first frame shows.
  const [checked, setChecked] = useState(false);
  useEffect(() => {
    let live = true;
    void ownStore.checkStorageAtStart().then(() => {
      if (live) setChecked(true);
    });
    return () => {
      live = false;
    };
  }, [ownStore]);
  if (!checked) return <LoadingScreen />;
  return <OpenedApp store={ownStore} />;
}

function OpenedApp({ store: ownStore }: { store: VaultStore }) {
  const hub = useHub(ownStore);
  const appWindow = useAppWindow(hub.status === "loaded");
  // The vault counts as open once its window can be drawn, so what waits for it finds the markup.
  const open = appWindow !== null;
  const library = useSharedLibrary(ownStore, open, hub.notify);
  // After the hub's own start-up effects: the pipeline runs before outside commands arrive.
  useAutomation(ownStore, hub.notify, open);

  const { setProductMenu, setRowMenuId } = hub.snippets;
  const { setBulkMoveMenu } = hub.snippets.bulk;
  const { closeFolderMenu } = hub.snippets.folderOps;
  const closeProductMenu = useCallback(() => setProductMenu(false), [setProductMenu]);
  const closeRowMenus = useCallback(() => {
    setRowMenuId("");
    setBulkMoveMenu(false);
  }, [setRowMenuId, setBulkMoveMenu]);
  const closeAll = useCallback(() => {
    closeProductMenu();
    closeRowMenus();
    closeFolderMenu();
  }, [closeProductMenu, closeRowMenus, closeFolderMenu]);
  useClickAway({
    active:
      hub.snippets.productMenu ||
      hub.snippets.rowMenuId !== "" ||
      hub.snippets.bulk.bulkMoveMenu ||
      hub.snippets.folderOps.folderMenu !== null,
    closeProductMenu,
    closeRowMenus,
    closeAll,
  });

  if (hub.status === "loading") return <LoadingScreen />;
  if (hub.status === "failed") {
    return <StartupErrorScreen reason={hub.startupError} onStartEmpty={ownStore.startEmptyVault} />;
  }

  if (!appWindow) return <LoadingScreen />;
  return <appWindow.AppWindow hub={hub} library={library} />;
}
