import { useState } from "react";
import type { RecoveryCodesEntry } from "../../types";
import { parseRecoveryCodes } from "../recoveryCodes";
import { PanelForm } from "./EditorPanelFrame";
import { PanelField } from "./PanelField";
import {
  RECOVERY_NOTE_MAX,
  RECOVERY_SITE_MAX,
  checkRecoveryForm,
  recoveryDraftOf,
  recoveryRecordOf,
  type RecoveryDraft,
} from "./recoveryForm";
import { isClean, useFormDraft } from "./useFormDraft";

export interface RecoveryCodesFormProps {
  /** The entry being changed; none when adding. */
  record?: RecoveryCodesEntry;
  onSave(entry: RecoveryCodesEntry): Promise<string | undefined>;
  onCancel(): void;
}

export function RecoveryCodesForm({ record, onSave, onCancel }: RecoveryCodesFormProps) {
  const { draft, messages, set, setMessages } = useFormDraft<RecoveryDraft>(() =>
    recoveryDraftOf(record),
  );
  const [newId] = useState(() => crypto.randomUUID());
  const [busy, setBusy] = useState(false);
  const count =
    draft.codes.trim() !== "" && !messages.codes
      ? "识别到 " + parseRecoveryCodes(draft.codes).length + " 个"
      : undefined;

  const save = async () => {
    const found = checkRecoveryForm(draft);
    setMessages(found);
    if (!isClean(found)) return;
    setBusy(true);
    const failure = await onSave(recoveryRecordOf(draft, record, Date.now(), () => newId));
    setBusy(false);
    if (failure !== undefined) setMessages({ name: failure });
  };

  const text = (field: keyof RecoveryDraft) => (event: { target: { value: string } }) =>
    set(field, event.target.value);

  return (
    <PanelForm
      title={record ? "修改恢复码" : "添加恢复码"}
      onSave={() => void save()}
      onCancel={onCancel}
      busy={busy}
    >
      <PanelField label="名称" message={messages.name}>
        {(control) => (
          <input
            {...control}
            className="field"
            maxLength={40}
            placeholder="例如：Google 恢复码"
            autoFocus={record === undefined}
            value={draft.name}
            onChange={text("name")}
          />
        )}
      </PanelField>
      <PanelField label="网站（可不填）">
        {(control) => (
          <input
            {...control}
            className="field"
            maxLength={RECOVERY_SITE_MAX}
            placeholder="例如：GitHub 或 github.com"
            value={draft.site}
            onChange={text("site")}
          />
        )}
      </PanelField>
      <PanelField label="恢复码" message={messages.codes} hint={count}>
        {(control) => (
          <textarea
            {...control}
            className="field-input panel-textarea panel-secret"
            rows={5}
            spellCheck={false}
            placeholder="一行一个，直接整段粘贴也行"
            value={draft.codes}
            onChange={text("codes")}
          />
        )}
      </PanelField>
      <PanelField label="备注（可不填）">
        {(control) => (
          <input
            {...control}
            className="field"
            maxLength={RECOVERY_NOTE_MAX}
            placeholder="例如：用过的要划掉"
            value={draft.note}
            onChange={text("note")}
          />
        )}
      </PanelField>
    </PanelForm>
  );
}
