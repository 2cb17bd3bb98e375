// The settings dialog's reload: re-read the stored vault after everything is
// written; on the desktop restart the program with the view kept for the next load.
import type { QuilletDesktop } from "../bridge/desktop";
import { readVault } from "./vaultEnvelope";
import type { ToastSink } from "./pipeline";
import { clearRefreshContext, storeRefreshContext } from "./refreshContext";
import { saveMessages, saveToastMs } from "./saveMessages";
import type { ItemKind, VaultData, ViewId } from "./types";
import { viewForKind } from "./views";

/** The hub's view at the moment of the reload. */
export interface RefreshRequest {
  kind: ItemKind;
  view: string;
  productFilter: string;
  query: string;
  imageView: boolean;
  /** Cancels any drag in the list and the sidebar. */
  cancelDrags?: () => void;
}

export type RefreshOutcome =
  | { status: "ignored" }
  | { status: "relaunching" }
  | { status: "refreshed"; data: VaultData; view: ViewId }
  | { status: "failed" };

export interface RefreshDeps {
  storage: Storage;
  bridge: QuilletDesktop | undefined;
  toast: ToastSink;
  /** Flushes the debounced writer and waits for the vault task chain; never fails. */
  settle: () => Promise<void>;
  /** Makes the re-read document and key current. */
  adopt: (data: VaultData, deviceKey: string) => void;
}

export async function runRefresh(
  request: RefreshRequest,
  deps: RefreshDeps,
): Promise<RefreshOutcome> {
  request.cancelDrags?.();
  try {
    await deps.settle();
    const { data, deviceKey } = await readVault(deps.storage);
    const view = viewForKind(request.kind, data.folders[request.kind], request.view);
    const relaunch = deps.bridge?.relaunch;
    if (typeof relaunch === "function") {
      storeRefreshContext(deps.storage, {
        activeKind: request.kind,
        activeFolder: view,
        productFilter: request.productFilter,
        query: request.query,
        imageView: request.imageView,
      });
      deps.toast(saveMessages.reloading, undefined, saveToastMs.reloading);
      relaunch();
      return { status: "relaunching" };
    }
    deps.adopt(data, deviceKey);
    deps.toast(saveMessages.refreshed, undefined, saveToastMs.refreshed);
    return { status: "refreshed", data, view };
  } catch {
    try {
      clearRefreshContext(deps.storage);
    } catch {
      // The failure toast matters more than the clean-up.
    }
    deps.toast(saveMessages.refreshFailed, "error", saveToastMs.refreshFailed);
    return { status: "failed" };
  }
}
