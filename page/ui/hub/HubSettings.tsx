// The settings dialog with the hub's state. Features add their blocks to `slots` here.
import { desktopBridge } from "../../bridge/desktop";
import { isTrashed } from "../../vault/views";
import { SettingsDialog, type SettingsSlots } from "../settings";
import type { Hub } from "./useHub";

export function HubSettings({ hub }: { hub: Hub }) {
  const slots: SettingsSlots = {
    samples: hub.samples,
    secureBackup: {
      exportSnippets: () => hub.secureBackup.openExport("snippet"),
      exportAccounts: () => hub.secureBackup.openExport("secret"),
      importBackup: hub.secureBackup.openBackupPicker,
    },
    sheetImport: { importTable: hub.sheetImport.openSheetPicker },
  };
  const items = hub.data.items;
  const trashedCount = items.filter(isTrashed).length;
  const close = hub.closeSettings;
  return (
    <SettingsDialog
      close={close}
      bridge={desktopBridge()}
      version={hub.version}
      buildTime={hub.buildTime}
      reloading={hub.reloading}
      liveCount={items.length - trashedCount}
      trashedCount={trashedCount}
      theme={hub.preferences.theme}
      setTheme={hub.setTheme}
      closeBehavior={hub.preferences.closeBehavior}
      setCloseBehavior={hub.setCloseBehavior}
      miniHidePolicy={hub.preferences.miniHidePolicy}
      setMiniHidePolicy={hub.setMiniHidePolicy}
      trashRetentionDays={hub.preferences.trashRetentionDays}
      setTrashRetentionDays={hub.setTrashRetentionDays}
      emptyTrash={hub.emptyTrash}
      snippetFolders={hub.snippetFolders(hub.data)}
      lastBackupAt={hub.secureBackup.lastBackupAt}
      accountLocked={hub.accountLocked}
      openDataFolder={hub.openDataFolder}
      reload={() =>
        void hub.reloadVault(
          {
            kind: hub.kind,
            view: hub.view,
            productFilter: hub.productFilter,
            query: hub.query,
            imageView: hub.imageView,
          },
          hub.selectView,
        )
      }
      switchToMini={() => hub.switchWindowMode("mini")}
      items={items}
      showItem={(item) => {
        close();
        hub.showItem(item);
      }}
      slots={slots}
    />
  );
}
