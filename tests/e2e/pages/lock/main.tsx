// Test page: the lock screen (?view=lock) or the account password rows in a
// stand-in settings dialog (default). What the views reported lands in
// window.lockLog; window.lockTest prepares lock states with the real modules.
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import {
  AccountPasswordSettings,
  LockScreen,
  RecoveryCloseConfirm,
  type LockStatus,
} from "../../../../page/accounts/lock";
import { resealOwedBackups } from "../../../../page/backup";
import { lockStatus } from "../../../../page/crypto/accountLock";
import { openAccountItemStore } from "../../../../page/crypto/accountItemStore";
import { enableAccountEncryption } from "../../../../page/crypto/accountMigration";
import { toBase64, utf8 } from "../../../../page/crypto/base64";
import { unlockWithPassword } from "../../../../page/crypto/encryptedLock";
import { KEY_ACCOUNT_LOCK } from "../../../../page/storage/storageKeys";

const DEVICE_KEY = "dGVzdC1kZXZpY2Uta2V5LXRlc3QtZGV2aWNlLWtleSE=";
const log: unknown[][] = [];

async function doorLock(password: string): Promise<void> {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const material = await crypto.subtle.importKey("raw", utf8(password), "PBKDF2", false, [
    "deriveBits",
  ]);
  const hash = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt, iterations: 100000 },
    material,
    256,
  );
  const record = {
    version: 1,
    salt: toBase64(salt),
    hash: toBase64(new Uint8Array(hash)),
    iterations: 100000,
  };
  localStorage.setItem(KEY_ACCOUNT_LOCK, JSON.stringify(record));
}

Object.assign(window, {
  lockLog: log,
  lockTest: {
    deviceKey: DEVICE_KEY,
    seedItems: () =>
      openAccountItemStore<{ id: string; name: string }>(DEVICE_KEY).replaceAll([
        { id: "login-1", name: "Mail" },
      ]),
    listItems: (keyText: string) => openAccountItemStore(keyText).list(),
    enable: async (password: string, email = "") =>
      enableAccountEncryption({ deviceKey: DEVICE_KEY, password, email }),
    doorLock,
    unlock: (password: string) => unlockWithPassword(password),
    status: () => lockStatus(),
  },
});

function SettingsHost() {
  const [mode, setMode] = useState<LockStatus>(lockStatus);
  const [codeShowing, setCodeShowing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [open, setOpen] = useState(true);
  useEffect(() => {
    // A host dialog that closes on Escape the way the shared dialog hook does.
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") log.push(["host-escape"]);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  const close = () => {
    setOpen(false);
    log.push(["closed"]);
  };
  if (!open) return <p>settings closed</p>;
  return (
    <div className="settings-dialog" role="dialog" aria-label="设置">
      <button
        type="button"
        aria-label="关闭设置"
        onClick={() => (codeShowing ? setConfirming(true) : close())}
      >
        ×
      </button>
      <section className="settings-card">
        <AccountPasswordSettings
          mode={mode}
          deviceKey={DEVICE_KEY}
          onChanged={(next, dataKey) => {
            log.push(["changed", next, dataKey ?? null]);
            setMode(next);
          }}
          onCodeShowing={(shown) => {
            log.push(["code-showing", shown]);
            setCodeShowing(shown);
          }}
          resealOwedBackups={resealOwedBackups}
        />
      </section>
      {confirming && (
        <RecoveryCloseConfirm
          onCancel={() => {
            log.push(["confirm-cancel"]);
            setConfirming(false);
          }}
          onConfirm={() => {
            setConfirming(false);
            close();
          }}
        />
      )}
    </div>
  );
}

function LockHost() {
  const [unlocked, setUnlocked] = useState(false);
  if (unlocked) return <p>unlocked</p>;
  return (
    <section className="content-panel">
      <LockScreen
        deviceKey={DEVICE_KEY}
        onUnlock={(dataKey) => {
          log.push(["unlock", dataKey ?? null]);
          setUnlocked(true);
        }}
        resealOwedBackups={resealOwedBackups}
      />
    </section>
  );
}

const view = new URLSearchParams(location.search).get("view");
createRoot(document.getElementById("root")!).render(
  view === "lock" ? <LockHost /> : view === "none" ? null : <SettingsHost />,
);
