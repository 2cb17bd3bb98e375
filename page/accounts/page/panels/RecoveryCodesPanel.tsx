// Recovery codes: a site's one-time backup codes, each copied on its own or all at once.
import type { RecoveryCodesEntry } from "../../types";
import { EditorItem } from "./EditorItem";
import { EditorPanelFrame } from "./EditorPanelFrame";
import { CopyButton } from "./PanelButtons";
import { PanelValue } from "./PanelItem";
import { dots } from "./panelTimes";
import { RecoveryCodesForm } from "./RecoveryCodesForm";
import { recoverySite } from "./recoveryForm";
import type { AccountPanelProps } from "./types";
import { useCopyMark, type CopyMark } from "./useCopyMark";
import { useEditorPanel, type EditorPanel } from "./useEditorPanel";
import { useHoldReveal } from "./useHoldReveal";

interface RecoveryItemProps {
  entry: RecoveryCodesEntry;
  panel: EditorPanel<RecoveryCodesEntry>;
  copyMark: CopyMark;
}

/** One entry; its reveal button shows all of its codes at once. */
function RecoveryItem({ entry, panel, copyMark }: RecoveryItemProps) {
  const reveal = useHoldReveal();
  const { copied, copy } = copyMark;
  const key = (field: string) => entry.id + ":" + field;
  return (
    <EditorItem
      site={recoverySite(entry)}
      panel={panel}
      record={entry}
      second={entry.codes.length + " 个恢复码"}
      beforeToggle={reveal.hide}
      actions={
        <>
          <button
            type="button"
            className="btn secondary"
            aria-pressed={reveal.revealed}
            {...reveal.handlers}
          >
            按住显示
          </button>
          <button
            type="button"
            className="btn secondary"
            onClick={() => void copy(key("all"), entry.codes.join("\n"), "已复制全部恢复码")}
          >
            复制全部
          </button>
        </>
      }
    >
      {entry.codes.map((code, index) => (
        <PanelValue
          key={index}
          label={String(index + 1)}
          buttons={
            <CopyButton
              name={"复制第 " + (index + 1) + " 个恢复码"}
              copied={copied === key(String(index))}
              onCopy={() => void copy(key(String(index)), code)}
            />
          }
        >
          {reveal.revealed ? (
            <span className="panel-secret">{code}</span>
          ) : (
            <span className="vault-masked">{dots(8)}</span>
          )}
        </PanelValue>
      ))}
      {entry.note ? (
        <PanelValue label="备注">
          <span className="panel-note-text">{entry.note}</span>
        </PanelValue>
      ) : null}
    </EditorItem>
  );
}

export function RecoveryCodesPanel({ keyText, toast, focusId, startAdding }: AccountPanelProps) {
  const panel = useEditorPanel<RecoveryCodesEntry>(
    keyText,
    "recovery",
    toast,
    focusId,
    startAdding,
  );
  const copyMark = useCopyMark(toast);

  const form = (record?: RecoveryCodesEntry) => (
    <RecoveryCodesForm record={record} onSave={panel.save} onCancel={panel.closeForm} />
  );

  return (
    <EditorPanelFrame
      panel={panel}
      className="recovery-panel"
      emptyText="还没有恢复码。网站给你的备用恢复码一般只出现一次，点右上角「新增」存起来。"
      addLabel="添加恢复码"
      renderAddForm={() => form()}
      renderItem={(entry, editing) =>
        editing ? form(entry) : <RecoveryItem entry={entry} panel={panel} copyMark={copyMark} />
      }
    />
  );
}
