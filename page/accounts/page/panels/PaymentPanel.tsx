// Payment templates: the details a customer needs to pay, copied field by field or as one
// English block.
import { paymentEnglishBlock, paymentHint } from "../../payment";
import { paymentSite } from "../../sites";
import type { PaymentEntry } from "../../types";
import { EditorItem } from "./EditorItem";
import { EditorPanelFrame } from "./EditorPanelFrame";
import { CopyButton } from "./PanelButtons";
import { PanelValue } from "./PanelItem";
import { PaymentForm } from "./PaymentForm";
import { PAYMENT_PANEL_LIMIT, shownPaymentFields } from "./paymentForm";
import type { AccountPanelProps } from "./types";
import { useCopyMark } from "./useCopyMark";
import { useEditorPanel } from "./useEditorPanel";

export function PaymentPanel({ keyText, toast, focusId, startAdding }: AccountPanelProps) {
  const panel = useEditorPanel<PaymentEntry>(keyText, "payment", toast, focusId, startAdding);
  const { copied, copy } = useCopyMark(toast);
  const records = panel.listing.state === "read" ? panel.listing.records : [];

  const form = (record?: PaymentEntry) => (
    <PaymentForm record={record} onSave={panel.save} onCancel={panel.closeForm} />
  );

  return (
    <EditorPanelFrame
      panel={panel}
      className="payment-panel"
      emptyText="还没有收款信息。点右上角「新增」，选择银行电汇、PayPal 等方式。"
      addLabel="添加收款信息"
      addDisabled={records.length >= PAYMENT_PANEL_LIMIT}
      renderAddForm={() => form()}
      renderItem={(entry, editing) => {
        if (editing) return form(entry);
        const key = (field: string) => entry.id + ":" + field;
        const blockCopied = copied === key("block");
        return (
          <EditorItem
            site={paymentSite(entry.kind, entry.name)}
            panel={panel}
            record={entry}
            second={paymentHint(entry)}
            actions={
              <>
                <button
                  type="button"
                  className="btn secondary"
                  onClick={() => void copy(key("block"), paymentEnglishBlock(entry))}
                >
                  {blockCopied ? "已复制" : "复制整段（英文）"}
                </button>
              </>
            }
          >
            {shownPaymentFields(entry).map((field) => (
              <PanelValue
                key={field.key}
                label={field.label}
                buttons={
                  <CopyButton
                    name={"复制" + field.label}
                    copied={copied === key(field.key)}
                    onCopy={() => void copy(key(field.key), field.copy)}
                  />
                }
              >
                <span className="panel-note-text">{field.text}</span>
              </PanelValue>
            ))}
          </EditorItem>
        );
      }}
    />
  );
}
