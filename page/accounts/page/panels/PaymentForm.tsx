import { useState } from "react";
import { paymentKindLabel, paymentKinds, templateOf, validatePayment } from "../../payment";
import type { PaymentEntry } from "../../types";
import { EditorForm } from "./EditorForm";
import { PanelField } from "./PanelField";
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
  const form = useRecordForm<PaymentDraft, PaymentEntry>({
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

  const { draft, messages, set, setMessages, clearMessage } = form;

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
    <EditorForm
      title={record ? "修改收款信息" : "添加收款信息"}
      form={form}
      adding={record === undefined}
      namePlaceholder="例如：美元电汇 - 招行"
      onNameChange={setName}
      onCancel={onCancel}
      question={asking ? CHANGE_QUESTION : undefined}
      saveLabel={asking ? "确认修改" : "保存"}
      beforeName={
        record ? null : (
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
        )
      }
    >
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
    </EditorForm>
  );
}
