// The full backup dialog alone. ?mode=export|restore picks the form,
// ?items=n the vault item count; closing leaves a "closed" marker.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { FullBackupDialog } from "../../../../page/backup";

const params = new URLSearchParams(location.search);
const mode = params.get("mode") === "restore" ? "restore" : "export";
const items = Number(params.get("items") ?? "0");

// Counts page loads across reloads, so a test can tell that the dialog reloaded.
const loads = Number(sessionStorage.getItem("backup-test-loads") ?? "0") + 1;
sessionStorage.setItem("backup-test-loads", String(loads));

function Page() {
  const [open, setOpen] = useState(true);
  return open ? (
    <FullBackupDialog mode={mode} itemCount={items} onClose={() => setOpen(false)} />
  ) : (
    <p id="closed">closed</p>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
