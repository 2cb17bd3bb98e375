import { useState } from "react";
import type { TotpAccount } from "../../totp";
import type { LoginEntry } from "../../types";
import { generatePassword } from "../generator";
import { PanelForm } from "./EditorPanelFrame";
import {
  checkLogin,
  loginDraftOf,
  loginRecordOf,
  passwordWarnings,
  totpChoiceLabel,
  type LoginDraft,
} from "./loginForm";
import { PanelField } from "./PanelField";
import { isClean, useFormDraft } from "./useFormDraft";

export interface LoginFormProps {
  /** The login being changed; none when adding. */
  record?: LoginEntry;
  logins: readonly LoginEntry[];
  totpAccounts: readonly TotpAccount[];
  /** Resolves to the name field's failure text, or undefined once saved. */
  onSave(login: LoginEntry): Promise<string | undefined>;
  onCancel(): void;
}

export function LoginForm({ record, logins, totpAccounts, onSave, onCancel }: LoginFormProps) {
  const { draft, messages, set, setMessages } = useFormDraft<LoginDraft>(() =>
    loginDraftOf(record),
  );
  // One id per form, so a second press while the first save runs cannot add a copy.
  const [newId] = useState(() => crypto.randomUUID());
  const [busy, setBusy] = useState(false);
  const warnings = passwordWarnings(draft.password, logins, record?.id);
  const linkChoice = totpAccounts.some((account) => account.id === draft.totpId)
    ? draft.totpId
    : "";

  const save = async () => {
    const found = checkLogin(draft);
    setMessages(found);
    if (!isClean(found)) return;
    setBusy(true);
    const failure = await onSave(loginRecordOf(draft, record, Date.now(), () => newId));
    setBusy(false);
    if (failure !== undefined) setMessages({ name: failure });
  };

  const text = (field: keyof LoginDraft) => (event: { target: { value: string } }) =>
    set(field, event.target.value);

  return (
    <PanelForm
      title={record ? "修改登录" : "添加登录"}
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
            placeholder="例如：Shopify 后台"
            autoFocus={record === undefined}
            value={draft.name}
            onChange={text("name")}
          />
        )}
      </PanelField>
      <PanelField label="网址（可不填）" message={messages.url}>
        {(control) => (
          <input
            {...control}
            className="field"
            placeholder="myshop.myshopify.com"
            spellCheck={false}
            value={draft.url}
            onChange={text("url")}
          />
        )}
      </PanelField>
      <PanelField label="用户名 / 邮箱" message={messages.username}>
        {(control) => (
          <input
            {...control}
            className="field"
            autoComplete="off"
            spellCheck={false}
            value={draft.username}
            onChange={text("username")}
          />
        )}
      </PanelField>
      <PanelField
        label="密码"
        message={messages.password}
        extra={
          <button
            type="button"
            className="btn secondary"
            onClick={() => set("password", generatePassword(16))}
          >
            生成密码
          </button>
        }
      >
        {(control) => (
          <input
            {...control}
            className="field panel-secret"
            autoComplete="off"
            spellCheck={false}
            value={draft.password}
            onChange={text("password")}
          />
        )}
      </PanelField>
      {warnings.map((warning) => (
        <p key={warning} className="panel-warning" role="status">
          {warning}
        </p>
      ))}
      {totpAccounts.length > 0 ? (
        <PanelField label="关联验证码（可不选）">
          {(control) => (
            <select {...control} value={linkChoice} onChange={text("totpId")}>
              <option value="">不关联</option>
              {totpAccounts.map((account) => (
                <option key={account.id} value={account.id}>
                  {totpChoiceLabel(account)}
                </option>
              ))}
            </select>
          )}
        </PanelField>
      ) : null}
      <PanelField label="备注（可不填）">
        {(control) => (
          <textarea
            {...control}
            className="field-input panel-textarea"
            rows={2}
            value={draft.note}
            onChange={text("note")}
          />
        )}
      </PanelField>
    </PanelForm>
  );
}
