// The daily backup rows alone, over the stub backup bridge (see backupStub.ts).
// ?items=n is the vault item count.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { AutoBackupSettings } from "../../../../page/backup";
import { installBackupStub } from "./backupStub";

installBackupStub();

const loads = Number(sessionStorage.getItem("daily-test-loads") ?? "0") + 1;
sessionStorage.setItem("daily-test-loads", String(loads));

const items = Number(new URLSearchParams(location.search).get("items") ?? "0");
createRoot(document.getElementById("root")!).render(
  <div className="settings-dialog">
    <AutoBackupSettings itemCount={items} />
  </div>,
);
