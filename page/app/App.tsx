// The page: start screens, then the window of the opened vault.
import { useCallback, useState } from "react";
import { createVaultStore, type VaultStore } from "../vault/vaultStore";
import { LoadingScreen, StartupErrorScreen } from "./layout/StartScreens";
import { useAutomation } from "../automation";
import { useAppWindow } from "./useAppWindow";
import { useClickAway } from "./useClickAway";
import { useHub } from "./useHub";
import { useSharedLibrary } from "../library";

export function App({ store }: { store?: VaultStore }) {
  const [ownStore] = useState(() => store ?? createVaultStore());
  const hub = useHub(ownStore);
  const appWindow = useAppWindow(hub.status === "loaded");
  // The vault counts as open once its window can be drawn, so what waits for it finds the markup.
  const open = appWindow !== null;
  const library = useSharedLibrary(ownStore, open, hub.notify);
  // After the hub's own start-up effects: the pipeline runs before outside commands arrive.
  useAutomation(ownStore, hub.notify, open);

  const closeProductMenu = useCallback(
    () => hub.snippets.setProductMenu(false),
    [hub.snippets.setProductMenu],
  );
  const closeRowMenus = useCallback(() => {
    hub.snippets.setRowMenuId("");
    hub.snippets.bulk.setBulkMoveMenu(false);
  }, [hub.snippets.setRowMenuId, hub.snippets.bulk.setBulkMoveMenu]);
  const closeAll = useCallback(() => {
    closeProductMenu();
    closeRowMenus();
    hub.snippets.folderOps.closeFolderMenu();
  }, [closeProductMenu, closeRowMenus, hub.snippets.folderOps.closeFolderMenu]);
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
  if (hub.status === "failed") return <StartupErrorScreen reason={hub.startupError} />;

  if (!appWindow) return <LoadingScreen />;
  return <appWindow.AppWindow hub={hub} library={library} />;
}
