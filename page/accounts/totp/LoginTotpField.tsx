import { totpLabel, type TotpAccount } from "./account";
import { splitCode } from "./code";
import { CODE_PENDING } from "./TotpRow";
import { useNow } from "./useNow";
import { useTotpCode } from "./useTotpCode";

export interface LoginTotpFieldProps {
  account: TotpAccount;
  onCopy(code: string): void;
}

/** The linked account's code inside an opened login. */
export function LoginTotpField({ account, onCopy }: LoginTotpFieldProps) {
  const now = useNow(1000);
  const code = useTotpCode(account, now);
  return (
    <div className="vault-field login-totp">
      <span>验证码</span>
      <span className="login-totp-value">
        <span className="totp-code">{code === undefined ? CODE_PENDING : splitCode(code)}</span>
        <span className="totp-sub">{totpLabel(account)}</span>
      </span>
      <button
        type="button"
        className="btn secondary"
        disabled={code === undefined}
        onClick={() => code !== undefined && onCopy(code)}
      >
        复制验证码
      </button>
    </div>
  );
}
