import { useState } from "react";
import { paymentKindLabel, paymentKinds, templateOf, validatePayment } from "../../payment";
import type { PaymentEntry } from "../../types";
import { PanelForm } from "./EditorPanelFrame";
import { PanelField } from "./PanelField";
import { PanelInput } from "./PanelInput";
import { paymentDraftOf, paymentRecordOf, type PaymentDraft } from "./paymentForm";
import { useRecordForm } from "./useRecordForm";

export interface PaymentFormProps {
  /** The entry being changed; none when adding. */
  record?: PaymentEntry;
  onSave(entry: PaymentEntry): Promise<string | undefined>;
  onCancel(): void;
}

const CHANGE_QUESTION = "这条收款信息会发给客户，确认要修改吗？";

export function PaymentForm({ record, onSave, onCancel }: PaymentFormProps) {
  // A change of an existing entry is saved on the second press; any edit asks again.
  const [asking, setAsking] = useState(false);
  const { draft, messages, set, setMessages, clearMessage, busy, save } = useRecordForm<
    PaymentDraft,
    PaymentEntry
  >({
    initial: () => paymentDraftOf(record),
    check: (draft) => validatePayment(draft.kind, draft.name, draft.fields),
    recordOf: (draft, now, newId) => paymentRecordOf(draft, record, now, newId),
    onSave,
    proceed: () => {
      if (!record || asking) return true;
      setAsking(true);
      return false;
    },
    settled: () => setAsking(false),
  });

  const setName = (name: string) => {
    setAsking(false);
    set("name", name);
  };
  const setField = (key: string, value: string) => {
    setAsking(false);
    set("fields", { ...draft.fields, [key]: value });
    clearMessage(key);
  };
  const setKind = (kind: string) => {
    set("kind", kind);
    setMessages({});
  };

  return (
    <PanelForm
      title={record ? "修改收款信息" : "添加收款信息"}
      onSave={() => void save()}
      onCancel={onCancel}
      busy={busy}
      question={asking ? CHANGE_QUESTION : undefined}
      saveLabel={asking ? "确认修改" : "保存"}
    >
      {record ? null : (
        <div className="panel-kinds" role="group" aria-label="收款方式">
          {paymentKinds.map((kind) => (
            <button
              key={kind}
              type="button"
              className="btn secondary"
              aria-pressed={draft.kind === kind}
              onClick={() => setKind(kind)}
            >
              {paymentKindLabel(kind)}
            </button>
          ))}
        </div>
      )}
      <PanelInput
        label="名称"
        message={messages.name}
        maxLength={40}
        placeholder="例如：美元电汇 - 招行"
        autoFocus={record === undefined}
        value={draft.name}
        onChange={(event) => setName(event.target.value)}
      />
      {templateOf(draft.kind).map((template) => (
        <PanelField
          key={template.key}
          label={template.label + (template.required ? "" : "（可不填）")}
          message={messages[template.key]}
        >
          {(control) =>
            template.multiline ? (
              <textarea
                {...control}
                className="field-input panel-textarea"
                rows={3}
                placeholder={template.placeholder}
                value={draft.fields[template.key] ?? ""}
                onChange={(event) => setField(template.key, event.target.value)}
              />
            ) : (
              <input
                {...control}
                className="field"
                spellCheck={false}
                placeholder={template.placeholder}
                value={draft.fields[template.key] ?? ""}
                onChange={(event) => setField(template.key, event.target.value)}
              />
            )
          }
        </PanelField>
      ))}
    </PanelForm>
  );
}
