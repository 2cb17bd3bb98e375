import { useState } from "react";
import type { ApiKeyEntry } from "../../types";
import {
  apiKeyDraftOf,
  apiKeyRecordOf,
  checkApiKey,
  recognizedService,
  type ApiKeyDraft,
} from "./apiKeyForm";
import { PanelForm } from "./EditorPanelFrame";
import { PanelField } from "./PanelField";
import { isClean, useFormDraft } from "./useFormDraft";

export interface ApiKeyFormProps {
  /** The entry being changed; none when adding. */
  record?: ApiKeyEntry;
  onSave(entry: ApiKeyEntry): Promise<string | undefined>;
  onCancel(): void;
}

export function ApiKeyForm({ record, onSave, onCancel }: ApiKeyFormProps) {
  const { draft, messages, set, setMessages } = useFormDraft<ApiKeyDraft>(() =>
    apiKeyDraftOf(record),
  );
  const [newId] = useState(() => crypto.randomUUID());
  const [busy, setBusy] = useState(false);
  const service = recognizedService(draft.key);

  const save = async () => {
    const found = checkApiKey(draft);
    setMessages(found);
    if (!isClean(found)) return;
    setBusy(true);
    const failure = await onSave(apiKeyRecordOf(draft, record, Date.now(), () => newId));
    setBusy(false);
    if (failure !== undefined) setMessages({ name: failure });
  };

  const text = (field: keyof ApiKeyDraft) => (event: { target: { value: string } }) =>
    set(field, event.target.value);

  return (
    <PanelForm
      title={record ? "修改 API 密钥" : "添加 API 密钥"}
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
            placeholder="例如：客服 AI 接口"
            autoFocus={record === undefined}
            value={draft.name}
            onChange={text("name")}
          />
        )}
      </PanelField>
      <PanelField
        label="密钥"
        message={messages.key}
        hint={service ? "看起来是 " + service + " 的密钥" : undefined}
      >
        {(control) => (
          <input
            {...control}
            className="field panel-secret"
            autoComplete="off"
            spellCheck={false}
            value={draft.key}
            onChange={text("key")}
          />
        )}
      </PanelField>
      <PanelField label="服务（可不填，自动识别）">
        {(control) => (
          <input
            {...control}
            className="field"
            placeholder={service || "例如：OpenAI"}
            value={draft.service}
            onChange={text("service")}
          />
        )}
      </PanelField>
      <PanelField label="Secret（可不填，成对的第二段）" message={messages.secret}>
        {(control) => (
          <input
            {...control}
            className="field panel-secret"
            autoComplete="off"
            spellCheck={false}
            value={draft.secret}
            onChange={text("secret")}
          />
        )}
      </PanelField>
      <PanelField label="接口地址（可不填）" message={messages.endpoint}>
        {(control) => (
          <input
            {...control}
            className="field"
            placeholder="api.openai.com"
            spellCheck={false}
            value={draft.endpoint}
            onChange={text("endpoint")}
          />
        )}
      </PanelField>
      <PanelField label="到期日（可不填）" message={messages.expires}>
        {(control) => (
          <input
            {...control}
            type="date"
            className="field-input"
            value={draft.expires}
            onChange={text("expires")}
          />
        )}
      </PanelField>
    </PanelForm>
  );
}
