// Once the vault is open, outside programs' commands are heard and the shell is told so.
import { useEffect } from "react";
import { desktopBridge } from "../bridge/desktop";
import type { ToastSink } from "../vault/pipeline";
import type { VaultStore } from "../vault/vaultStore";
import { handleAutomationCommand } from "./handle";

export function useAutomation(store: VaultStore, notify: ToastSink, loaded: boolean): void {
  const open = loaded && store.deviceKey() !== "";
  useEffect(() => {
    if (!open) return;
    const bridge = desktopBridge();
    if (!bridge?.onAutomationCommand) return;
    const respond = bridge.respondAutomationCommand?.bind(bridge) ?? (() => {});
    const unsubscribe = bridge.onAutomationCommand((request) => {
      void handleAutomationCommand(request, { store, notify, respond });
    });
    bridge.automationReady?.();
    return unsubscribe;
  }, [open, store, notify]);
}
