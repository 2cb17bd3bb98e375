import { CopyIcon } from "../../ui/components";
import { totpLabel, type TotpAccount } from "./account";
import { splitCode, totpSecondsLeft } from "./code";
import { TotpRing } from "./TotpRing";
import { useTotpCode } from "./useTotpCode";

export const CODE_PENDING = "······";

export interface TotpRowProps {
  account: TotpAccount;
  now: number;
  copied: boolean;
  confirming: boolean;
  onCopy(code: string, secondsLeft: number): void;
  onDelete(): void;
  onCancelDelete(): void;
  onConfirmDelete(): void;
}

export function TotpRow(props: TotpRowProps) {
  const { account, now, copied, confirming } = props;
  const code = useTotpCode(account, now);
  const secondsLeft = totpSecondsLeft(account.period, now);
  const urgent = secondsLeft <= 5;
  const title = totpLabel(account);
  return (
    <div className={"totp-row" + (urgent ? " urgent" : "")} data-account={account.id}>
      <button
        type="button"
        className={copied ? "totp-main copied" : "totp-main"}
        onClick={() => code !== undefined && props.onCopy(code, secondsLeft)}
      >
        <span className="totp-heading">
          <span className="totp-title">{title}</span>
          {account.issuer && account.name ? <span className="totp-sub">{account.name}</span> : null}
          {/* In the heading's free end, so the code beside it does not move while it shows. */}
          {copied ? <span className="totp-copied">已复制</span> : null}
        </span>
        <span className="totp-code">{code === undefined ? CODE_PENDING : splitCode(code)}</span>
        <CopyIcon copied={copied} />
      </button>
      <TotpRing secondsLeft={secondsLeft} period={account.period} />
      {confirming ? (
        <span className="totp-confirm">
          <button type="button" className="btn ghost" onClick={props.onCancelDelete}>
            取消
          </button>
          <button type="button" className="btn danger" onClick={props.onConfirmDelete}>
            确认删除
          </button>
        </span>
      ) : (
        <button
          type="button"
          className="btn ghost totp-delete"
          aria-label={"删除 " + title}
          onClick={props.onDelete}
        >
          删除
        </button>
      )}
    </div>
  );
}
