// Test page: the settings dialog with stand-in blocks in its slots, as other features fill them.
// What the dialog asked for lands in window.settingsLog.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import {
  BACKUP_BACKDROP_CLASS,
  SettingsDialog,
  SettingsRow,
  ownEscapeProps,
  type SettingsSlots,
} from "../../../../page/settings";
import { fakeSettings } from "../../../../page/settings/testing/fakeSettings";

const log: string[] = [];
Object.assign(window, { settingsLog: log });

const slots: SettingsSlots = {
  compression: (
    <SettingsRow title="压缩替身行" description="一个带自己 Escape 的输入">
      <input aria-label="替身输入" {...ownEscapeProps} />
    </SettingsRow>
  ),
  companyLibrary: <SettingsRow title="共享替身" description="共享话术的替身" />,
  ai: {
    localAiAvailable: () => "LanguageModel" in globalThis,
    render: ({ localAiAvailable }) => (
      <SettingsRow title="AI 替身" description={"本机模型：" + (localAiAvailable ? "有" : "无")} />
    ),
  },
  fullBackup: {
    renderDialog: (mode, close) => (
      <div className={BACKUP_BACKDROP_CLASS}>
        <div role="dialog" aria-label="完整备份替身">
          {mode}
          <button type="button" onClick={close}>
            关闭替身
          </button>
        </div>
      </div>
    ),
  },
  accountPassword: {
    render: (onCodeShowing) => (
      <SettingsRow title="账号页密码" description="替身">
        <button type="button" onClick={() => onCodeShowing(true)}>
          显示恢复码
        </button>
      </SettingsRow>
    ),
    renderCloseConfirm: ({ close, back }) => (
      <div role="alertdialog" aria-label="恢复码还没保存，确定关闭吗？">
        <button type="button" onClick={close}>
          仍然关闭
        </button>
        <button type="button" onClick={back}>
          回去保存
        </button>
      </div>
    ),
  },
};

const settings = fakeSettings();

function Page() {
  const [open, setOpen] = useState(true);
  if (!open) return <p id="closed">closed</p>;
  return (
    <SettingsDialog
      close={() => {
        log.push("close");
        setOpen(false);
      }}
      bridge={undefined}
      settings={settings}
      liveCount={0}
      trashedCount={0}
      emptyTrash={async () => {}}
      snippetFolders={{
        group: {
          kind: "snippet",
          title: "话术目录",
          unit: "条",
          nameMax: 30,
          sortable: true,
          autoColor: true,
          folders: [],
        },
        ops: {
          add: async () => "",
          rename: async () => "",
          remove: async () => "",
          color: async () => "",
          move: async () => "",
          reorder: async () => "",
        },
      }}
      lastBackupAt={0}
      accountLocked={false}
      reload={() => log.push("reload")}
      switchToMini={() => log.push("mini")}
      items={[{ id: "used", kind: "snippet", label: "用过的话术", secret: "x" }]}
      showItem={(item) => log.push("show " + item.label)}
      slots={slots}
    />
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
