import type { RecoveryCodesEntry } from "../../types";
import { parseRecoveryCodes } from "../recoveryCodes";
import { EditorForm } from "./EditorForm";
import { PanelField } from "./PanelField";
import { FormInput } from "./FormInput";
import {
  RECOVERY_NOTE_MAX,
  RECOVERY_SITE_MAX,
  checkRecoveryForm,
  recoveryDraftOf,
  recoveryRecordOf,
  type RecoveryDraft,
} from "./recoveryForm";
import { useRecordForm } from "./useRecordForm";

export interface RecoveryCodesFormProps {
  /** The entry being changed; none when adding. */
  record?: RecoveryCodesEntry;
  onSave(entry: RecoveryCodesEntry): Promise<string | undefined>;
  onCancel(): void;
}

export function RecoveryCodesForm({ record, onSave, onCancel }: RecoveryCodesFormProps) {
  const form = useRecordForm<RecoveryDraft, RecoveryCodesEntry>({
    initial: () => recoveryDraftOf(record),
    check: checkRecoveryForm,
    recordOf: (draft, now, newId) => recoveryRecordOf(draft, record, now, newId),
    onSave,
  });
  const { draft, messages, text } = form;
  const count =
    draft.codes.trim() !== "" && !messages.codes
      ? "识别到 " + parseRecoveryCodes(draft.codes).length + " 个"
      : undefined;

  return (
    <EditorForm
      title={record ? "修改恢复码" : "添加恢复码"}
      form={form}
      adding={record === undefined}
      namePlaceholder="例如：Google 恢复码"
      onCancel={onCancel}
    >
      <FormInput
        form={form}
        field="site"
        label="网站（可不填）"
        maxLength={RECOVERY_SITE_MAX}
        placeholder="例如：GitHub 或 github.com"
      />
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
      <FormInput
        form={form}
        field="note"
        label="备注（可不填）"
        maxLength={RECOVERY_NOTE_MAX}
        placeholder="例如：用过的要划掉"
      />
    </EditorForm>
  );
}
