import { useCallback, useEffect, useRef, useState } from "react";
import { openTotpStore } from "../../crypto/totpStore";
import { VAULT_CHANGED_EVENT } from "../../crypto/vaultChanged";
import { copyToClipboard } from "../../vault/clipboard";
import { checkRecords, isTotpAccount } from "../records";
import type { TotpAccount } from "./account";
import { TotpAddForm } from "./TotpAddForm";
import { TotpRow } from "./TotpRow";
import { useNow } from "./useNow";

const COPIED_MS = 1600;
const SHORT_TIME = 5;

export interface TotpPanelProps {
  keyText: string;
  toast(message: string): void;
  /** Opens with the add form. */
  startAdding?: boolean;
}

type Listing =
  | { state: "reading" }
  | { state: "read"; accounts: TotpAccount[] }
  | { state: "failed"; message: string };

export function TotpPanel({ keyText, toast, startAdding = false }: TotpPanelProps) {
  const [listing, setListing] = useState<Listing>({ state: "reading" });
  const [adding, setAdding] = useState(startAdding);
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const [confirmingId, setConfirmingId] = useState<string | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const now = useNow(250);

  const reload = useCallback(async () => {
    try {
      const stored = await openTotpStore(keyText).list();
      setListing({
        state: "read",
        accounts: checkRecords(stored, isTotpAccount).records.filter(
          (account) => account.trashedAt === undefined,
        ),
      });
    } catch (failure) {
      setListing({ state: "failed", message: (failure as Error).message });
    }
  }, [keyText]);

  useEffect(() => {
    void reload();
    const onChange = () => void reload();
    window.addEventListener(VAULT_CHANGED_EVENT, onChange);
    return () => window.removeEventListener(VAULT_CHANGED_EVENT, onChange);
  }, [reload]);

  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const copy = async (account: TotpAccount, code: string, secondsLeft: number) => {
    try {
      await copyToClipboard(code);
    } catch {
      toast("复制失败，请重试");
      return;
    }
    toast(
      secondsLeft <= SHORT_TIME
        ? "已复制，但这个码只剩 " + secondsLeft + " 秒，来不及就等下一个"
        : "验证码已复制",
    );
    setCopiedId(account.id);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopiedId(null), COPIED_MS);
  };

  const trash = async (account: TotpAccount) => {
    setConfirmingId(null);
    try {
      await openTotpStore<TotpAccount>(keyText).put({ ...account, trashedAt: Date.now() });
    } catch {
      toast("删除失败，请重试");
    }
  };

  if (listing.state === "reading") return <div className="totp-panel totp-note">正在读取…</div>;
  if (listing.state === "failed") {
    return (
      <div className="totp-panel totp-note" role="alert">
        {listing.message}
      </div>
    );
  }
  const { accounts } = listing;
  return (
    <div className="totp-panel">
      {accounts.length === 0 && !adding ? (
        <p className="totp-note">还没有验证码。点右上角「新增」，粘贴密钥或 otpauth:// 链接。</p>
      ) : null}
      {accounts.length > 0 ? (
        <div className="totp-list">
          {accounts.map((account) => (
            <TotpRow
              key={account.id}
              account={account}
              now={now}
              copied={copiedId === account.id}
              confirming={confirmingId === account.id}
              onCopy={(code, secondsLeft) => void copy(account, code, secondsLeft)}
              onDelete={() => setConfirmingId(account.id)}
              onCancelDelete={() => setConfirmingId(null)}
              onConfirmDelete={() => void trash(account)}
            />
          ))}
        </div>
      ) : null}
      {adding ? (
        <TotpAddForm
          keyText={keyText}
          onAdded={() => {
            setAdding(false);
            void reload();
          }}
          onCancel={() => setAdding(false)}
        />
      ) : (
        <button type="button" className="btn secondary totp-add" onClick={() => setAdding(true)}>
          添加验证码
        </button>
      )}
    </div>
  );
}
