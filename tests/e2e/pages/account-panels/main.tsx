// Test page: one editor panel over the real stores of this page's local storage, inside the real
// site-icon provider. window.panelsPage prepares the stores with the page's own store functions,
// then mounts a panel; toasts are shown in a line of their own and logged in window.panelToasts.
import { useState, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import type { AccountItem, TotpAccount } from "../../../../page/accounts";
import { SiteIconProvider } from "../../../../page/accounts/icons";
import {
  ApiKeyPanel,
  LoginPanel,
  PaymentPanel,
  RecoveryCodesPanel,
  type AccountPanelProps,
} from "../../../../page/accounts/page/panels";
import { openAccountItemStore } from "../../../../page/crypto/accountItemStore";
import { openTotpStore } from "../../../../page/crypto/totpStore";
import { KEY_ACCOUNT_ITEMS } from "../../../../page/storage/storageKeys";

const KEY_TEXT = "test-page-account-key";

const panels: Record<string, ComponentType<AccountPanelProps>> = {
  login: LoginPanel,
  payment: PaymentPanel,
  apikey: ApiKeyPanel,
  recovery: RecoveryCodesPanel,
};

export interface MountOptions {
  panel: string;
  focusId?: string;
  startAdding?: boolean;
}

const toasts: string[] = [];

function Page({ panel, focusId, startAdding }: MountOptions) {
  const [toast, setToast] = useState("");
  const Panel = panels[panel];
  const show = (message: string) => {
    toasts.push(message);
    setToast(message);
  };
  return (
    <main style={{ maxWidth: 560, margin: "24px auto" }}>
      <SiteIconProvider keyText={KEY_TEXT}>
        <Panel keyText={KEY_TEXT} toast={show} focusId={focusId} startAdding={startAdding} />
      </SiteIconProvider>
      <p className="test-toast">{toast}</p>
    </main>
  );
}

const root = createRoot(document.getElementById("root")!);
let mounts = 0;

Object.assign(window, {
  panelToasts: toasts,
  panelsPage: {
    putItems: (items: AccountItem[]) =>
      openAccountItemStore<AccountItem>(KEY_TEXT).replaceAll(items),
    putTotp: (accounts: TotpAccount[]) => openTotpStore<TotpAccount>(KEY_TEXT).replaceAll(accounts),
    breakItems: () => localStorage.setItem(KEY_ACCOUNT_ITEMS, "{not an envelope"),
    storedItems: () => openAccountItemStore<AccountItem>(KEY_TEXT).list(),
    // A fresh panel each time, as when the page opens it again.
    mount: (options: MountOptions) => root.render(<Page key={++mounts} {...options} />),
  },
});
document.body.dataset.ready = "";
