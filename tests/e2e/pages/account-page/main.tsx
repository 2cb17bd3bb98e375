// Test page: the whole App over stores and locks prepared with the page's own modules.
// ?view=prepare opens the vault (creating the device key) and exposes window.accountPageTest;
// ?view=app mounts the App; ?view=links shows website links for a list of stored addresses.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { WebsiteLink } from "../../../../page/accounts/page";
import type { AccountItem } from "../../../../page/accounts";
import type { TotpAccount } from "../../../../page/accounts/totp";
import { openAccountItemStore } from "../../../../page/crypto/accountItemStore";
import { openTotpStore } from "../../../../page/crypto/totpStore";
import { enableAccountEncryption } from "../../../../page/crypto/accountMigration";
import { confirmRecoveryCode } from "../../../../page/crypto/encryptedLock";
import { toBase64, utf8 } from "../../../../page/crypto/base64";
import { App } from "../../../../page/app/App";
import { createVaultStore } from "../../../../page/vault/vaultStore";
import { KEY_ACCOUNT_LOCK } from "../../../../page/storage/storageKeys";

async function openVault(): Promise<string> {
  const store = createVaultStore();
  const result = await store.loadVaultOnStart();
  if (!result.ok) throw new Error(result.error);
  return store.deviceKey();
}

async function doorLock(password: string): Promise<void> {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const material = await crypto.subtle.importKey("raw", utf8(password), "PBKDF2", false, [
    "deriveBits",
  ]);
  const iterations = 1000;
  const hash = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt, iterations },
    material,
    256,
  );
  const record = {
    version: 1,
    salt: toBase64(salt),
    hash: toBase64(new Uint8Array(hash)),
    iterations,
  };
  localStorage.setItem(KEY_ACCOUNT_LOCK, JSON.stringify(record));
}

const view = new URLSearchParams(location.search).get("view");

if (view === "prepare") {
  Object.assign(window, {
    accountPageTest: {
      openVault,
      seed: async (keyText: string, items: AccountItem[], accounts: TotpAccount[] = []) => {
        await openAccountItemStore<AccountItem>(keyText).replaceAll(items);
        await openTotpStore<TotpAccount>(keyText).replaceAll(accounts);
      },
      items: (keyText: string) => openAccountItemStore<AccountItem>(keyText).list(),
      doorLock,
      encrypt: async (deviceKey: string, password: string) => {
        const { dataKey } = await enableAccountEncryption({ deviceKey, password, email: "" });
        await confirmRecoveryCode();
        return dataKey;
      },
    },
  });
}

function Links() {
  const urls = JSON.parse(new URLSearchParams(location.search).get("urls") ?? "[]") as string[];
  return (
    <ul>
      {urls.map((url) => (
        <li key={url} data-url={url}>
          <WebsiteLink url={url} />
        </li>
      ))}
    </ul>
  );
}

createRoot(document.getElementById("root")!).render(
  view === "app" ? <App /> : view === "links" ? <Links /> : null,
);
