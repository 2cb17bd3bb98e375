import type { ApiKeyEntry } from "../../types";
import {
  apiKeyDraftOf,
  apiKeyRecordOf,
  checkApiKey,
  recognizedService,
  type ApiKeyDraft,
} from "./apiKeyForm";
import { EditorForm } from "./EditorForm";
import { PanelInput } from "./PanelInput";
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
  const { draft, messages, text } = form;
  const service = recognizedService(draft.key);

  return (
    <EditorForm
      title={record ? "修改 API 密钥" : "添加 API 密钥"}
      form={form}
      adding={record === undefined}
      namePlaceholder="例如：客服 AI 接口"
      onCancel={onCancel}
    >
      <PanelInput
        label="密钥"
        message={messages.key}
        hint={service ? "看起来是 " + service + " 的密钥" : undefined}
        secret
        value={draft.key}
        onChange={text("key")}
      />
      <PanelInput
        label="服务（可不填，自动识别）"
        placeholder={service || "例如：OpenAI"}
        value={draft.service}
        onChange={text("service")}
      />
      <PanelInput
        label="Secret（可不填，成对的第二段）"
        message={messages.secret}
        secret
        value={draft.secret}
        onChange={text("secret")}
      />
      <PanelInput
        label="接口地址（可不填）"
        message={messages.endpoint}
        placeholder="api.openai.com"
        spellCheck={false}
        value={draft.endpoint}
        onChange={text("endpoint")}
      />
      <PanelInput
        label="到期日（可不填）"
        message={messages.expires}
        type="date"
        className="field-input"
        value={draft.expires}
        onChange={text("expires")}
      />
    </EditorForm>
  );
}
