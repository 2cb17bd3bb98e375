// The settings dialog with the hub's state. Features add their blocks to `slots` here.
import { lazy } from "react";
import { localAiAvailable } from "../ai/localModel";
import { desktopBridge } from "../bridge/desktop";
import { imageFolderBinding } from "../images";
import type { SharedLibrarySettingsProps } from "../library";
import { isTrashed } from "../vault/views";
import { SettingsDialog, type SettingsSlots } from "../settings";
import type { Hub } from "./useHub";

// Loaded with the dialog, never with the start screen. Each names its own file: a dynamic import
// of a feature's index would pull every export of it into the start chunk.
const CompressionSettings = lazy(() =>
  import("../images/CompressionSettings").then((m) => ({ default: m.CompressionSettings })),
);
const FullBackupDialog = lazy(() =>
  import("../backup/FullBackupDialog").then((m) => ({ default: m.FullBackupDialog })),
);
const AutoBackupSettings = lazy(() =>
  import("../backup/AutoBackupSettings").then((m) => ({ default: m.AutoBackupSettings })),
);
const AiSettingsPanel = lazy(() =>
  import("../ai/AiSettingsPanel").then((m) => ({ default: m.AiSettingsPanel })),
);
const AccountPasswordSettings = lazy(() =>
  import("../accounts/lock/AccountPasswordSettings").then((m) => ({
    default: m.AccountPasswordSettings,
  })),
);
const RecoveryCloseConfirm = lazy(() =>
  import("../accounts/lock/RecoveryCloseConfirm").then((m) => ({
    default: m.RecoveryCloseConfirm,
  })),
);
const SharedLibrarySettings = lazy(() =>
  import("../library/SharedLibrarySettings").then((m) => ({ default: m.SharedLibrarySettings })),
);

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
