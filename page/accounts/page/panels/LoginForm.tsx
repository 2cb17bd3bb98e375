import type { TotpAccount } from "../../totp";
import type { LoginEntry } from "../../types";
import { generatePassword } from "../generator";
import { EditorForm } from "./EditorForm";
import {
  checkLogin,
  loginDraftOf,
  loginRecordOf,
  passwordWarnings,
  totpChoiceLabel,
  type LoginDraft,
} from "./loginForm";
import { PanelField } from "./PanelField";
import { FormInput } from "./FormInput";
import { useRecordForm } from "./useRecordForm";

/** The choice that keeps a link to an account the login can no longer show. */
const STALE_LINK_LABEL = "原来关联的验证码（已不可用）";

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
  const form = useRecordForm<LoginDraft, LoginEntry>({
    initial: () => loginDraftOf(record),
    check: checkLogin,
    recordOf: (draft, now, newId) => loginRecordOf(draft, record, now, newId),
    onSave,
  });
  const { draft, messages, set, text } = form;
  const warnings = passwordWarnings(draft.password, logins, record?.id);
  // A link to an account that is trashed or unreadable stays until the user drops it.
  const staleLink =
    record?.totpId && !totpAccounts.some((account) => account.id === record.totpId)
      ? record.totpId
      : "";
  const linkChoice =
    draft.totpId === staleLink || totpAccounts.some((account) => account.id === draft.totpId)
      ? draft.totpId
      : "";

  return (
    <EditorForm
      title={record ? "修改登录" : "添加登录"}
      form={form}
      adding={record === undefined}
      namePlaceholder="例如：Shopify 后台"
      onCancel={onCancel}
    >
      <FormInput
        form={form}
        field="url"
        label="网址（可不填）"
        placeholder="myshop.myshopify.com"
        spellCheck={false}
      />
      <FormInput
        form={form}
        field="username"
        label="用户名 / 邮箱"
        autoComplete="off"
        spellCheck={false}
      />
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
      {totpAccounts.length > 0 || staleLink !== "" ? (
        <PanelField label="关联验证码（可不选）">
          {(control) => (
            <select {...control} value={linkChoice} onChange={text("totpId")}>
              <option value="">不关联</option>
              {staleLink !== "" ? <option value={staleLink}>{STALE_LINK_LABEL}</option> : null}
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
    </EditorForm>
  );
}
