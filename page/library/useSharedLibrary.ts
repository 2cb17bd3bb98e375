// The hub's side of the company library: the row marks and notices, accept and keep,
// syncing from the settings, the export, and the automatic sync once per page load.
import { createElement, useCallback, useEffect, useRef, type ReactNode } from "react";
import { downloadFailedText, savedWhereText } from "../bridge/download";
import type { ToastSink } from "../vault/pipeline";
import type { VaultItem } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { applyLibrary } from "./apply";
import { downloadLibraryFile } from "./exportFile";
import { fetchLibraryText } from "./fetchText";
import { acceptCompanyVersion, keepMyVersion, sharedState, type SyncSummary } from "./merge";
import { AUTO_SYNC_PREFIX, AUTO_SYNC_TOAST_MS, EXPORTED_TOAST } from "./messages";
import { SharedNotice } from "./SharedNotice";
import { readLibraryUrl, syncSummaryText, worthAnnouncing } from "./summary";

type LibraryStore = Pick<VaultStore, "commitVault" | "currentVault">;

export interface SharedLibraryHub {
  sharedMarkOf: (item: VaultItem) => "update" | "retired" | undefined;
  renderSharedNotice: (item: VaultItem) => ReactNode;
  applyText: (text: string) => Promise<SyncSummary>;
  exportFile: () => void;
}

function changeItem(store: LibraryStore, id: string, change: (item: VaultItem) => VaultItem) {
  void store
    .commitVault((current) => ({
      ...current,
      items: current.items.map((item) => (item.id === id ? change(item) : item)),
    }))
    .catch(() => {});
}

export function useSharedLibrary(
  store: LibraryStore,
  loaded: boolean,
  notify: ToastSink,
): SharedLibraryHub {
  const autoSyncStarted = useRef(false);

  useEffect(() => {
    if (!loaded || autoSyncStarted.current) return;
    autoSyncStarted.current = true;
    const url = readLibraryUrl();
    if (!url) return;
    void fetchLibraryText(url)
      .then((text) => applyLibrary(store, text))
      .then((summary) => {
        if (worthAnnouncing(summary)) {
          notify(AUTO_SYNC_PREFIX + syncSummaryText(summary), "ok", AUTO_SYNC_TOAST_MS);
        }
      })
      .catch(() => {});
  }, [loaded, store, notify]);

  const renderSharedNotice = useCallback(
    (item: VaultItem): ReactNode =>
      sharedState(item)
        ? createElement(SharedNotice, {
            item,
            onAccept: () =>
              changeItem(store, item.id, (it) => acceptCompanyVersion(it, Date.now())),
            onKeep: () => changeItem(store, item.id, keepMyVersion),
          })
        : null,
    [store],
  );

  const applyText = useCallback((text: string) => applyLibrary(store, text), [store]);
  const exportFile = useCallback(() => {
    void downloadLibraryFile(store.currentVault().items).then(
      (download) => {
        if (download.state === "failed") notify(downloadFailedText(download.folder), "error");
        else if (download.state === "saved")
          notify(EXPORTED_TOAST + "：" + savedWhereText(download), "ok");
        else notify(EXPORTED_TOAST, "ok");
      },
      () => notify(downloadFailedText(""), "error"),
    );
  }, [store, notify]);

  return { sharedMarkOf: sharedState, renderSharedNotice, applyText, exportFile };
}
