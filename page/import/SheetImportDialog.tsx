// The preview of a phrase-table import: counts, folders, the first items and skipped rows.
import { useEffect, useId, useRef, useState } from "react";
import { useDialogKeys } from "../ui/components";
import type { SheetImportPlan } from "./plan";

export interface SheetImportDialogProps {
  plan: SheetImportPlan;
  fileName: string;
  close: () => void;
  /** Settles when the save has ended, whether or not it succeeded. */
  onImport: () => Promise<void>;
}

const PREVIEW_ITEMS = 5;
const SHOWN_ERRORS = 4;

export function SheetImportDialog({ plan, fileName, close, onImport }: SheetImportDialogProps) {
  const [busy, setBusy] = useState(false);
  const dialogRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const closeUnlessBusy = () => {
    if (!busy) close();
  };
  useDialogKeys(dialogRef, closeUnlessBusy, busy);
  useEffect(() => closeRef.current?.focus(), []);

  const runImport = async () => {
    setBusy(true);
    try {
      await onImport();
    } finally {
      setBusy(false);
    }
  };
  const counts: [string, number, boolean][] = [
    ["读取", plan.totalCount, false],
    ["可导入", plan.importableCount, false],
    ["重复", plan.duplicateCount, false],
    ["错误", plan.errorCount, plan.errorCount > 0],
  ];
  return (
    <div
      className="snippet-dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeUnlessBusy();
      }}
    >
      <div
        ref={dialogRef}
        className="snippet-import-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy || undefined}
      >
        <div className="sheet-bar backup-head">
          <div className="sheet-title">
            <h2 id={titleId}>导入话术表格</h2>
            <p className="sheet-file" title={fileName}>
              {fileName}
            </p>
          </div>
          <button
            ref={closeRef}
            type="button"
            className="backup-close"
            aria-label="关闭"
            disabled={busy}
            onClick={closeUnlessBusy}
          >
            ×
          </button>
        </div>
        <dl className="sheet-stats" aria-label="导入统计">
          {counts.map(([label, value, warn]) => (
            <div key={label} className={warn ? "sheet-stat warn" : "sheet-stat"}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
        <section aria-label="将创建或合并的目录">
          <h3>将创建或合并的目录</h3>
          <div className="sheet-chips">
            {plan.folders.map((folder) => (
              <span key={folder} className="sheet-chip">
                {folder}
              </span>
            ))}
          </div>
        </section>
        <section aria-label="内容预览">
          <h3>内容预览</h3>
          <ul className="sheet-table sheet-preview">
            {plan.items.slice(0, PREVIEW_ITEMS).map((item) => (
              <li key={item.id}>
                <strong>{item.label}</strong>
                <small>{(item.folder ?? "") + " · " + (item.summary ?? "")}</small>
              </li>
            ))}
          </ul>
        </section>
        {plan.errorCount > 0 && (
          <section className="sheet-warning" aria-label="需要跳过的行">
            <h3>需要跳过的行</h3>
            <ul>
              {plan.errors.slice(0, SHOWN_ERRORS).map((message) => (
                <li key={message}>{message}</li>
              ))}
            </ul>
            {plan.errorCount > SHOWN_ERRORS && (
              <p>{"另有 " + (plan.errorCount - SHOWN_ERRORS) + " 行"}</p>
            )}
          </section>
        )}
        <p className="sheet-note">{"表格只在本机解析。导入采用合并方式，不会覆盖现有话术。"}</p>
        <div className="sheet-actions">
          <button type="button" disabled={busy} onClick={closeUnlessBusy}>
            取消
          </button>
          <button
            type="button"
            className="primary"
            disabled={busy || plan.importableCount === 0}
            onClick={() => void runImport()}
          >
            {busy ? "正在加密写入…" : "导入 " + plan.importableCount + " 条话术"}
          </button>
        </div>
      </div>
    </div>
  );
}
