// The settings dialog with the hub's state. Features add their blocks to `slots` here.
import { localAiAvailable } from "../ai/localModel";
import { desktopBridge } from "../bridge/desktop";
import { resealOwedBackups } from "../backup";
import { imageFolderBinding } from "../images";
import type { SharedLibrarySettingsProps } from "../library";
import { isTrashed } from "../vault/views";
import { SettingsDialog, preloadSettingsDialog, type SettingsSlots } from "../settings";
import { preloadable } from "../ui/preloadable";
import type { Hub } from "./useHub";

// Loaded with the dialog, never with the start screen. Each names its own file: a dynamic import
// of a feature's index would pull every export of it into the start chunk.
const blocks = {
  compression: preloadable(() =>
    import("../images/compression/CompressionSettings").then((m) => m.CompressionSettings),
  ),
  fullBackup: preloadable(() =>
    import("../backup/full/FullBackupDialog").then((m) => m.FullBackupDialog),
  ),
  autoBackup: preloadable(() =>
    import("../backup/daily/AutoBackupSettings").then((m) => m.AutoBackupSettings),
  ),
  aiSettings: preloadable(() => import("../ai/AiSettingsPanel").then((m) => m.AiSettingsPanel)),
  accountPassword: preloadable(() =>
    import("../accounts/lock/AccountPasswordSettings").then((m) => m.AccountPasswordSettings),
  ),
  recoveryCloseConfirm: preloadable(() =>
    import("../accounts/lock/RecoveryCloseConfirm").then((m) => m.RecoveryCloseConfirm),
  ),
  sharedLibrary: preloadable(() =>
    import("../library/SharedLibrarySettings").then((m) => m.SharedLibrarySettings),
  ),
};
const CompressionSettings = blocks.compression.Component;
const FullBackupDialog = blocks.fullBackup.Component;
const AutoBackupSettings = blocks.autoBackup.Component;
const AiSettingsPanel = blocks.aiSettings.Component;
const AccountPasswordSettings = blocks.accountPassword.Component;
const RecoveryCloseConfirm = blocks.recoveryCloseConfirm.Component;
const SharedLibrarySettings = blocks.sharedLibrary.Component;

/** Fetches the dialog and every block it holds, so its first opening waits for no chunk. */
export function preloadSettings(): Promise<unknown> {
  return Promise.all([
    preloadSettingsDialog(),
    ...Object.values(blocks).map((block) => block.preload()),
  ]);
}

export interface HubSettingsProps {
  hub: Hub;
  library: { applyText: SharedLibrarySettingsProps["onApply"]; exportFile: () => void };
}

export function HubSettings({ hub, library }: HubSettingsProps) {
  const liveItems = hub.data.items.filter((item) => !isTrashed(item)).length;
  const area = hub.accountArea;
  const slots: SettingsSlots = {
    accountPassword: {
      render: (onCodeShowing) => (
        <AccountPasswordSettings
          mode={area.state.lockStatus}
          deviceKey={area.deviceKey}
          onChanged={area.onLockChanged}
          onCodeShowing={onCodeShowing}
          resealOwedBackups={resealOwedBackups}
        />
      ),
      renderCloseConfirm: ({ close, back }) => (
        <RecoveryCloseConfirm onCancel={back} onConfirm={close} />
      ),
    },
    compression: <CompressionSettings />,
    fullBackup: {
      renderDialog: (mode, close) => (
        <FullBackupDialog
          mode={mode === "import" ? "restore" : "export"}
          itemCount={liveItems}
          onClose={close}
        />
      ),
    },
    dailyBackup: <AutoBackupSettings itemCount={liveItems} />,
    ai: {
      localAiAvailable,
      render: (info) => <AiSettingsPanel localAiAvailable={info.localAiAvailable} />,
    },
    companyLibrary: (
      <SharedLibrarySettings onApply={library.applyText} onExport={library.exportFile} />
    ),
    samples: hub.samples,
    secureBackup: {
      exportSnippets: () => hub.secureBackup.openExport("snippet"),
      exportAccounts: () => hub.secureBackup.openExport("secret"),
      importBackup: hub.secureBackup.openBackupPicker,
    },
    sheetImport: { importTable: hub.sheetImport.openSheetPicker },
    imageFolders: imageFolderBinding(hub.images.library),
  };
  const items = hub.data.items;
  const trashedCount = items.filter(isTrashed).length;
  const close = hub.settings.closeSettings;
  return (
    <SettingsDialog
      close={close}
      bridge={desktopBridge()}
      settings={hub.settings}
      liveCount={items.length - trashedCount}
      trashedCount={trashedCount}
      emptyTrash={hub.snippets.trash.emptyTrash}
      snippetFolders={hub.snippetFolders(hub.data)}
      lastBackupAt={hub.secureBackup.lastBackupAt}
      accountLocked={hub.accountArea.locked}
      reload={() =>
        void hub.settings.reloadVault(
          {
            kind: hub.kind,
            view: hub.view,
            productFilter: hub.snippets.productFilter,
            query: hub.snippets.query,
            imageView: hub.imageView,
          },
          hub.selectView,
        )
      }
      switchToMini={() => hub.switchWindowMode("mini")}
      items={items}
      showItem={hub.showItem}
      slots={slots}
    />
  );
}
