import type { ApiKeyEntry } from "../../types";
import {
  apiKeyDraftOf,
  apiKeyRecordOf,
  checkApiKey,
  recognizedService,
  type ApiKeyDraft,
} from "./apiKeyForm";
import { EditorForm } from "./EditorForm";
import { FormInput } from "./FormInput";
import { useRecordForm } from "./useRecordForm";

export interface ApiKeyFormProps {
  /** The entry being changed; none when adding. */
  record?: ApiKeyEntry;
  onSave(entry: ApiKeyEntry): Promise<string | undefined>;
  onCancel(): void;
}

export function ApiKeyForm({ record, onSave, onCancel }: ApiKeyFormProps) {
  const form = useRecordForm<ApiKeyDraft, ApiKeyEntry>({
    initial: () => apiKeyDraftOf(record),
    check: checkApiKey,
    recordOf: (draft, now, newId) => apiKeyRecordOf(draft, record, now, newId),
    onSave,
  });
  const service = recognizedService(form.draft.key);

  return (
    <EditorForm
      title={record ? "修改 API 密钥" : "添加 API 密钥"}
      form={form}
      adding={record === undefined}
      namePlaceholder="例如：客服 AI 接口"
      onCancel={onCancel}
    >
      <FormInput
        form={form}
        field="key"
        label="密钥"
        hint={service ? "看起来是 " + service + " 的密钥" : undefined}
        secret
      />
      <FormInput
        form={form}
        field="service"
        label="服务（可不填，自动识别）"
        placeholder={service || "例如：OpenAI"}
      />
      <FormInput form={form} field="secret" label="Secret（可不填，成对的第二段）" secret />
      <FormInput
        form={form}
        field="endpoint"
        label="接口地址（可不填）"
        placeholder="api.openai.com"
        spellCheck={false}
      />
      <FormInput
        form={form}
        field="expires"
        label="到期日（可不填）"
        type="date"
        className="field-input"
      />
    </EditorForm>
  );
}
