// The secure backup dialog over a real vault store of this page. ?scope=secret opens the account
// export; the toast lands in #toast, and closing leaves a "closed" marker.
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { SecureBackupDialog, useSecureBackup } from "../../../../page/backup";
import { createVaultStore } from "../../../../page/vault/vaultStore";

const scope = new URLSearchParams(location.search).get("scope") === "secret" ? "secret" : "snippet";
const store = createVaultStore();

function Page() {
  const [ready, setReady] = useState(false);
  const [toast, setToast] = useState("");
  const backup = useSecureBackup({ store, notify: setToast, accountKey: () => store.deviceKey() });
  const { openExport } = backup;
  useEffect(() => {
    void store.loadVaultOnStart().then(() => {
      setReady(true);
      openExport(scope);
    });
  }, [openExport]);
  if (!ready) return null;
  return (
    <>
      <p id="toast">{toast}</p>
      {backup.mode ? (
        <SecureBackupDialog
          mode={backup.mode}
          needsPassword={backup.needsPassword}
          kindWord="账号"
          close={backup.closeSecureBackup}
          onExport={backup.runExport}
          onImport={backup.runImport}
        />
      ) : (
        <p id="closed">closed</p>
      )}
    </>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
