import { useRef, useState, type ClipboardEvent } from "react";
import { TOTP_ACCOUNT_LIMIT, openTotpStore } from "../../crypto/totpStore";
import { WRITES_CLOSED_MESSAGE } from "../../storage/writeGate";
import { clipName } from "../names";
import { groupByFour } from "../payment";
import { SAMPLE_SECRET } from "../samples";
import type { TotpAccount } from "./account";
import { parseTotpInput } from "./parse";
import { QrError, readQrOtpauth } from "./qr";

const PLACEHOLDER = groupByFour(SAMPLE_SECRET) + " 或 otpauth://totp/…，也可以直接粘贴二维码截图";

/** Store failures whose wording is meant for the user. */
const STORE_MESSAGES = new Set([
  "最多保存 " + TOTP_ACCOUNT_LIMIT + " 个账号",
  "这个账号已经添加过了",
  "验证码数据无法读取，数据没有改动",
  WRITES_CLOSED_MESSAGE,
]);

export interface TotpAddFormProps {
  keyText: string;
  onAdded(): void;
  onCancel(): void;
}

function pictureOf(event: ClipboardEvent): File | undefined {
  const files = event.clipboardData?.files;
  if (!files) return undefined;
  return [...files].find((file) => file.type.startsWith("image/"));
}

export function TotpAddForm({ keyText, onAdded, onCancel }: TotpAddFormProps) {
  const [secret, setSecret] = useState("");
  const [name, setName] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const readPicture = async (file: File) => {
    try {
      setSecret(await readQrOtpauth(file));
      setError("");
    } catch (failure) {
      setError(failure instanceof QrError ? failure.message : "识别失败，请重试");
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const picture = pictureOf(event);
    if (!picture) return;
    event.preventDefault();
    void readPicture(picture);
  };

  const save = async () => {
    let account: TotpAccount;
    try {
      const parsed = parseTotpInput(secret, name);
      const typedName = clipName(name);
      account = {
        id: crypto.randomUUID(),
        ...parsed,
        name: typedName || parsed.name,
        createdAt: Date.now(),
      };
    } catch (failure) {
      setError((failure as Error).message);
      return;
    }
    setBusy(true);
    try {
      await openTotpStore<TotpAccount>(keyText).add(account);
    } catch (failure) {
      const message = (failure as Error).message;
      setError(STORE_MESSAGES.has(message) ? message : "添加失败，请重试");
      setBusy(false);
      return;
    }
    setBusy(false);
    setSecret("");
    setName("");
    onAdded();
  };

  return (
    <form
      className="totp-form"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label className="totp-form-field">
        <span>密钥或链接</span>
        <textarea
          className="field-input"
          rows={2}
          autoFocus
          value={secret}
          placeholder={PLACEHOLDER}
          onPaste={onPaste}
          onChange={(event) => {
            setSecret(event.target.value);
            setError("");
          }}
        />
      </label>
      <div className="totp-form-field">
        <span>二维码截图（可不选）</span>
        <span>
          <button
            type="button"
            className="btn secondary"
            aria-label="选二维码图片"
            onClick={() => fileInput.current?.click()}
          >
            选一张图片…
          </button>
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            hidden
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              if (file) void readPicture(file);
            }}
          />
        </span>
      </div>
      <label className="totp-form-field">
        <span>名称（可不填）</span>
        <input
          className="field-input"
          maxLength={40}
          value={name}
          placeholder="例如：公司邮箱"
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      {error ? (
        <p className="totp-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="totp-actions">
        <button type="button" className="btn ghost" onClick={onCancel}>
          取消
        </button>
        <button type="submit" className="btn primary" disabled={busy}>
          保存
        </button>
      </div>
    </form>
  );
}
