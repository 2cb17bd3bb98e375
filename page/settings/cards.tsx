// The dialog's own cards. Each renders its rows through SettingsRow and SettingsNote.
import { useState } from "react";
import { formatDateTime } from "../vault/datetime";
import { trashRetentionOptions } from "../vault/trash";
import type { SegmentOption } from "../ui/components";
import type { CloseBehavior, MiniHidePolicy, Theme } from "./preferenceTable";
import type { SettingsState } from "./useSettings";
import { lastExportText } from "./lastExport";
import { ButtonRow, ChoiceRow, ConfirmButtons, SettingsNote, SettingsRow } from "./SettingsRow";
import type { FullBackupMode, SettingsDialogProps } from "./types";

const themeOptions: readonly SegmentOption<Theme>[] = [
  { value: "system", label: "跟随系统" },
  { value: "light", label: "浅色" },
  { value: "dark", label: "深色" },
];

export function LookRows({ settings }: { settings: SettingsState }) {
  return (
    <ChoiceRow
      title="主题"
      description="跟随系统会随系统的深浅色设置自动切换"
      options={themeOptions}
      value={settings.preferences.theme}
      onSelect={(theme) => settings.setPreference("theme", theme)}
    />
  );
}

export function BrandBlock() {
  return (
    <div className="settings-brand">
      <div>
        <strong>Quillett</strong>
        <small>羽笺阁</small>
      </div>
    </div>
  );
}

/** The build time text of the shell as local "YYYY-MM-DD HH:mm", empty when unknown. */
export function buildTimeText(buildTime: string): string {
  if (buildTime === "") return "";
  return formatDateTime(Date.parse(buildTime));
}

export interface DataRowsProps extends Pick<
  SettingsDialogProps,
  "bridge" | "settings" | "lastBackupAt" | "accountLocked" | "slots"
> {
  /** Closes the dialog, then runs the action. */
  closeThen: (action: () => void) => void;
  reload: () => void;
  openFullBackup: (mode: FullBackupMode) => void;
  now: number;
}

function SampleRows({
  samples,
}: {
  samples: NonNullable<SettingsDialogProps["slots"]["samples"]>;
}) {
  const [preview, setPreview] = useState<{ text: string; count: number } | null>(null);
  return (
    <>
      <ButtonRow
        title="导入测试内容"
        description={"放入一批带「范例」标记的假内容（话术），重复导入不会重复"}
        label="导入"
        onClick={() => void samples.import()}
      />
      <SettingsRow
        title="清除测试内容"
        description={
          <>
            只清带「范例」标记、你没改过的内容，其他内容不动；话术会先进回收站
            {preview && <span className="settings-preview">{preview.text}</span>}
          </>
        }
      >
        {preview ? (
          <ConfirmButtons
            confirmLabel="确认清除"
            onCancel={() => setPreview(null)}
            {...(preview.count > 0 && {
              onConfirm: () => {
                setPreview(null);
                void samples.clear();
              },
            })}
          />
        ) : (
          <button
            type="button"
            className="btn secondary"
            onClick={() => void samples.preview().then(setPreview, () => {})}
          >
            清除…
          </button>
        )}
      </SettingsRow>
    </>
  );
}

export function DataRows(props: DataRowsProps) {
  const { slots, closeThen } = props;
  const secure = slots.secureBackup;
  return (
    <>
      {secure && (
        <>
          <ButtonRow
            title="导出话术备份"
            description={
              "用独立密码加密，不含图片 · " + lastExportText(props.lastBackupAt, props.now)
            }
            label="导出…"
            onClick={() => closeThen(secure.exportSnippets)}
          />
          <ButtonRow
            title="导出账号备份"
            description={
              props.accountLocked
                ? "先打开账号页、输入密码，才能导出"
                : "用独立密码加密，只包含账号，不包含话术"
            }
            label="导出…"
            disabled={props.accountLocked}
            onClick={() => closeThen(secure.exportAccounts)}
          />
        </>
      )}
      {slots.samples && <SampleRows samples={slots.samples} />}
      {secure && (
        <ButtonRow
          title="导入备份"
          description="读取话术备份或账号备份文件，可选择合并或覆盖"
          label="选择文件…"
          onClick={() => closeThen(secure.importBackup)}
        />
      )}
      {slots.sheetImport && (
        <ButtonRow
          title="导入话术表格"
          description="读取 .xlsx / .csv，只在本机解析"
          label="选择表格…"
          onClick={() => closeThen(slots.sheetImport!.importTable)}
        />
      )}
      {slots.fullBackup && (
        <>
          <ButtonRow
            title="完整备份"
            description="话术、账号、图片和设置，全部打包成一个带密码的文件"
            label="导出…"
            onClick={() => props.openFullBackup("export")}
          />
          <ButtonRow
            title="从完整备份恢复"
            description="读取完整备份文件，替换这里现有的全部内容，替换前会再问你一次"
            label="选择文件…"
            onClick={() => props.openFullBackup("import")}
          />
        </>
      )}
      {slots.dailyBackup}
      <ButtonRow
        title="重新加载"
        description="重新读取本地数据，不会改动内容"
        label={props.settings.reloading ? "加载中…" : "重新加载"}
        disabled={props.settings.reloading}
        onClick={props.reload}
      />
      {props.bridge ? (
        <ButtonRow
          title="数据位置"
          description="在文件夹中打开 Quillett 的本机数据"
          label="打开文件夹"
          onClick={props.settings.openDataFolder}
        />
      ) : (
        <SettingsRow
          title="数据位置"
          description="浏览器版保存在本站点的本地存储里，清除站点数据会一并删除"
        />
      )}
    </>
  );
}

export function TrashRows(
  props: Pick<SettingsDialogProps, "settings" | "trashedCount" | "emptyTrash">,
) {
  const [confirming, setConfirming] = useState(false);
  const retention: SegmentOption<string>[] = trashRetentionOptions.map((days) => ({
    value: String(days),
    label: days === 0 ? "不清理" : days + " 天",
  }));
  const count = props.trashedCount;
  return (
    <>
      <ChoiceRow
        title="自动清理"
        description="超过期限的已删除内容会被永久删除"
        options={retention}
        value={String(props.settings.preferences.trashRetentionDays)}
        onSelect={(value) => props.settings.setTrashRetentionDays(Number(value))}
      />
      <SettingsRow
        title="清空回收站"
        description={count === 0 ? "回收站是空的" : "永久删除 " + count + " 条，无法恢复"}
      >
        {confirming ? (
          <ConfirmButtons
            confirmLabel="确认清空"
            onCancel={() => setConfirming(false)}
            onConfirm={() => {
              setConfirming(false);
              void props.emptyTrash();
            }}
          />
        ) : (
          <button
            type="button"
            className="btn secondary"
            disabled={count === 0}
            onClick={() => setConfirming(true)}
          >
            清空…
          </button>
        )}
      </SettingsRow>
    </>
  );
}

export function SecurityNotes() {
  return (
    <>
      <SettingsNote>所有内容加密后只保存在这台电脑上，不会上传。</SettingsNote>
      <SettingsNote>
        密钥也放在这台电脑里，请不要把整个数据文件夹拷给别人。自动备份和数据放在一起，保护程度一样；要带走备份，请用带密码的「完整备份」。
      </SettingsNote>
      <SettingsNote>只有新添加的图片会在保存前发给压缩服务压缩，别的内容不会发出去。</SettingsNote>
    </>
  );
}

const miniHideOptions: readonly SegmentOption<MiniHidePolicy>[] = [
  { value: "hotkey", label: "从托盘呼出时收起" },
  { value: "always", label: "总是收起" },
  { value: "never", label: "不收起" },
];

const closeDescriptions: Record<CloseBehavior, string> = {
  tray: "Quillett 继续在托盘里运行，可随时呼出",
  taskbar: "窗口缩到任务栏，点任务栏上的图标就能再打开",
  quit: "直接退出 Quillett",
};

export interface WindowRowsProps extends Pick<SettingsDialogProps, "bridge" | "settings"> {
  switchToMini: () => void;
  /** Undefined until the shell answered. */
  launchAtLogin: boolean | undefined;
  setLaunchAtLogin: (enabled: boolean) => void;
}

export function WindowRows(props: WindowRowsProps) {
  const desktop = props.bridge !== undefined;
  const closeOptions: SegmentOption<CloseBehavior>[] = [
    { value: "tray", label: "收到托盘" },
    ...(props.bridge?.platform === "win32"
      ? [{ value: "taskbar" as const, label: "缩到任务栏" }]
      : []),
    { value: "quit", label: "退出" },
  ];
  return (
    <>
      <ButtonRow
        title="迷你模式"
        description="360×440，置顶显示，适合边聊边复制"
        label="切换到迷你"
        onClick={props.switchToMini}
      />
      <ChoiceRow
        title="迷你窗口复制后"
        description={desktop ? "选择复制后是否自动收起迷你窗口" : "仅桌面版生效"}
        options={miniHideOptions}
        value={props.settings.preferences.miniHidePolicy}
        onSelect={(policy) => props.settings.setPreference("miniHidePolicy", policy)}
      />
      {desktop && props.launchAtLogin !== undefined && (
        <ChoiceRow
          title="开机自动启动"
          description="登录系统后自动启动，并安静地收在托盘里"
          options={[
            { value: "off", label: "关" },
            { value: "on", label: "开" },
          ]}
          value={props.launchAtLogin ? "on" : "off"}
          onSelect={(value) => props.setLaunchAtLogin(value === "on")}
        />
      )}
      {desktop && (
        <ChoiceRow
          title="点击窗口关闭按钮时"
          description={closeDescriptions[props.settings.preferences.closeBehavior]}
          options={closeOptions}
          value={props.settings.preferences.closeBehavior}
          onSelect={(behavior) => props.settings.setPreference("closeBehavior", behavior)}
        />
      )}
      <SettingsNote>完整窗口最小 680×620，可拖大；迷你窗口固定 360×440。</SettingsNote>
    </>
  );
}

export interface AboutRowsProps extends Pick<
  SettingsDialogProps,
  "settings" | "liveCount" | "trashedCount"
> {
  copied: boolean;
  copyVersionInfo: () => void;
}

/** The text "复制版本信息" writes. */
export function versionInfoText(version: string, buildTime: string, userAgent: string): string {
  const built = buildTimeText(buildTime);
  return "Quillett " + (version || "dev") + (built !== "" ? " · " + built : "") + " · " + userAgent;
}

export function AboutRows(props: AboutRowsProps) {
  const built = buildTimeText(props.settings.buildTime);
  return (
    <>
      <ButtonRow
        title={"Quillett " + (props.settings.version ? "v" + props.settings.version : "开发版本")}
        description={
          props.liveCount + " 条内容 · 回收站 " + props.trashedCount + " 条 · 数据仅保存在本机"
        }
        label={props.copied ? "已复制" : "复制版本信息"}
        onClick={props.copyVersionInfo}
      />
      {built !== "" && <SettingsRow title="更新时间" description={built} />}
    </>
  );
}
