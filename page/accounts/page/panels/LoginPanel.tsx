// Logins: site, username, password and the linked one-time code.
import { useEffect, useState } from "react";
import { openTotpStore } from "../../../crypto/totpStore";
import { useSiteIconScan } from "../../icons";
import { checkRecords, isTotpAccount } from "../../records";
import { recognizeSite } from "../../sites";
import { LoginTotpField, type TotpAccount } from "../../totp";
import type { LoginEntry } from "../../types";
import { WebsiteLink } from "../websiteLink";
import { EditorItem } from "./EditorItem";
import { EditorPanelFrame } from "./EditorPanelFrame";
import { HeldSecret } from "./HeldSecret";
import { LoginForm } from "./LoginForm";
import { CopyButton } from "./PanelButtons";
import { PanelValue } from "./PanelItem";
import { dots } from "./panelTimes";
import type { AccountPanelProps } from "./types";
import { useCopyMark, type CopyMark } from "./useCopyMark";
import { useEditorPanel } from "./useEditorPanel";

/** Live, readable one-time-code accounts; a store that cannot be read offers none. */
function useLiveTotpAccounts(keyText: string): TotpAccount[] {
  const [accounts, setAccounts] = useState<TotpAccount[]>([]);
  useEffect(() => {
    let current = true;
    openTotpStore(keyText)
      .list()
      .then(
        (list) =>
          current &&
          setAccounts(
            checkRecords(list, isTotpAccount).records.filter(
              (account) => account.trashedAt === undefined,
            ),
          ),
        () => current && setAccounts([]),
      );
    return () => {
      current = false;
    };
  }, [keyText]);
  return accounts;
}

interface LoginFieldsProps {
  login: LoginEntry;
  linked: TotpAccount | undefined;
  copyMark: CopyMark;
}

function LoginFields({ login, linked, copyMark }: LoginFieldsProps) {
  const { copied, copy } = copyMark;
  const key = (field: string) => login.id + ":" + field;
  return (
    <>
      {login.url ? (
        <PanelValue label="网址">
          <WebsiteLink url={login.url} />
        </PanelValue>
      ) : null}
      <PanelValue
        label="用户名"
        buttons={
          <CopyButton
            name="复制用户名"
            copied={copied === key("username")}
            onCopy={() => void copy(key("username"), login.username)}
          />
        }
      >
        {login.username}
      </PanelValue>
      <HeldSecret
        label="密码"
        value={login.password}
        masked={dots(10)}
        copied={copied === key("password")}
        onCopy={() => void copy(key("password"), login.password)}
      />
      {linked ? (
        <LoginTotpField account={linked} onCopy={(code) => void copy(key("totp"), code)} />
      ) : null}
      {login.note ? (
        <PanelValue
          label="备注"
          buttons={
            <CopyButton
              name="复制备注"
              copied={copied === key("note")}
              onCopy={() => void copy(key("note"), login.note)}
            />
          }
        >
          <span className="panel-note-text">{login.note}</span>
        </PanelValue>
      ) : null}
    </>
  );
}

export function LoginPanel({ keyText, toast, focusId, startAdding }: AccountPanelProps) {
  const panel = useEditorPanel<LoginEntry>(keyText, "login", toast, focusId, startAdding);
  const totpAccounts = useLiveTotpAccounts(keyText);
  const copyMark = useCopyMark(toast);
  const scan = useSiteIconScan();
  const logins = panel.listing.state === "read" ? panel.listing.records : [];

  const form = (record?: LoginEntry) => (
    <LoginForm
      record={record}
      logins={logins}
      totpAccounts={totpAccounts}
      onSave={async (login) => {
        const failure = await panel.save(login);
        if (failure === undefined) scan();
        return failure;
      }}
      onCancel={panel.closeForm}
    />
  );

  return (
    <EditorPanelFrame
      panel={panel}
      className="login-panel"
      emptyText="还没有登录信息。点右上角「新增」，记下网站的用户名和密码。"
      addLabel="添加登录"
      renderAddForm={() => form()}
      renderItem={(login, editing) =>
        editing ? (
          form(login)
        ) : (
          <EditorItem
            site={recognizeSite({ url: login.url, name: login.name })}
            panel={panel}
            record={login}
            second={login.username}
          >
            <LoginFields
              login={login}
              linked={totpAccounts.find((account) => account.id === login.totpId)}
              copyMark={copyMark}
            />
          </EditorItem>
        )
      }
    />
  );
}
