// Test page: the one-time-code panel over the real store in this page's local storage, with the
// toasts shown in a line of their own and logged in window.totpToasts. window.totpPage hands the
// tests the functions the panel uses, so they can check them in this engine.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import {
  LoginTotpField,
  TotpPanel,
  parseTotpInput,
  readQrOtpauth,
  totpCode,
  type TotpAccount,
} from "../../../../page/accounts";
import { openTotpStore } from "../../../../page/crypto/totpStore";

const KEY_TEXT = "test-page-account-key";
const params = new URLSearchParams(location.search);

const toasts: string[] = [];
Object.assign(window, {
  totpToasts: toasts,
  totpPage: {
    parseTotpInput,
    totpCode,
    readQrOtpauth,
    storedAccounts: () => openTotpStore<TotpAccount>(KEY_TEXT).list(),
  },
});

function Page() {
  const [toast, setToast] = useState("");
  const [linked, setLinked] = useState<TotpAccount | null>(null);
  const show = (message: string) => {
    toasts.push(message);
    setToast(message);
  };
  return (
    <main style={{ maxWidth: 520, margin: "24px auto" }}>
      <TotpPanel keyText={KEY_TEXT} toast={show} startAdding={params.has("adding")} />
      <p className="test-toast">{toast}</p>
      <button
        type="button"
        className="btn secondary"
        onClick={async () =>
          setLinked((await openTotpStore<TotpAccount>(KEY_TEXT).list())[0] ?? null)
        }
      >
        显示登录里的验证码
      </button>
      {linked ? (
        <LoginTotpField account={linked} onCopy={(code) => show("已复制 " + code)} />
      ) : null}
    </main>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
