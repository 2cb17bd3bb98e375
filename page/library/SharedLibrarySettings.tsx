// The company-library section of the settings dialog.
import { useRef, useState, type ChangeEvent } from "react";
import { settingsRowMark } from "../ui/components";
import type { SyncSummary } from "./merge";
import { SYNC_FAILED } from "./messages";
import { fetchLibraryText } from "./fetchText";
import { readLibraryUrl, readSyncSummary, syncSummaryText, writeLibraryUrl } from "./summary";

export interface SharedLibrarySettingsProps {
  onApply: (text: string) => Promise<SyncSummary>;
  onExport: () => void;
}

const timeFormat = new Intl.DateTimeFormat("zh-CN", {
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

export function syncStatusText(summary: SyncSummary): string {
  let text = "上次同步 " + timeFormat.format(summary.at) + "：" + syncSummaryText(summary);
  if (summary.skipped > 0) text += "（" + summary.skipped + " 条格式不对已跳过）";
  return text;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : SYNC_FAILED;
}

export function SharedLibrarySettings({ onApply, onExport }: SharedLibrarySettingsProps) {
  const [url, setUrl] = useState(readLibraryUrl);
  const [syncing, setSyncing] = useState(false);
  const [error, setError] = useState("");
  const [summary, setSummary] = useState<SyncSummary | undefined>(readSyncSummary);
  const running = useRef(false);
  const picker = useRef<HTMLInputElement>(null);

  async function sync(textOf: () => Promise<string>) {
    if (running.current) return;
    running.current = true;
    setSyncing(true);
    setError("");
    setSummary(undefined);
    try {
      setSummary(await onApply(await textOf()));
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      running.current = false;
      setSyncing(false);
    }
  }

  function changeUrl(event: ChangeEvent<HTMLInputElement>) {
    setUrl(event.target.value);
    writeLibraryUrl(event.target.value);
    setError("");
  }

  function pickFile(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (file) void sync(() => file.text());
  }

  return (
    <section className="settings-shared-library">
      <p className="settings-note" {...settingsRowMark}>
        公司统一维护的话术。同步只会新增和更新没被你改过的，你自己写的和改过的话术不会被覆盖或删除。
      </p>
      <div className="settings-row" {...settingsRowMark}>
        <label htmlFor="shared-library-url">公司话术库地址</label>
        <input
          id="shared-library-url"
          type="url"
          spellCheck={false}
          autoComplete="off"
          placeholder="还没有地址，先不填也可以"
          value={url}
          onChange={changeUrl}
        />
        <button
          type="button"
          disabled={syncing || url.trim() === ""}
          onClick={() => void sync(() => fetchLibraryText(url))}
        >
          {syncing ? "同步中…" : "立即同步"}
        </button>
      </div>
      <div className="settings-row" {...settingsRowMark}>
        <div>
          <span>从文件同步</span>
          <small>没有地址时，用公司发来的 .json 文件，规则一样</small>
        </div>
        <button type="button" disabled={syncing} onClick={() => picker.current?.click()}>
          选公司文件…
        </button>
        <input
          ref={picker}
          type="file"
          accept=".json,application/json"
          hidden
          data-testid="shared-library-file"
          onChange={pickFile}
        />
      </div>
      <div className="settings-row" {...settingsRowMark}>
        <div>
          <span>导出为公司话术库文件</span>
          <small>给负责维护公司话术的人：把现在的话术导出成可以放到地址上的文件</small>
        </div>
        <button type="button" onClick={onExport}>
          导出…
        </button>
      </div>
      {error ? (
        <p className="settings-error" role="alert">
          {error}
        </p>
      ) : (
        summary && <p className="settings-status">{syncStatusText(summary)}</p>
      )}
    </section>
  );
}
