// The secure backups' state: which dialog is open, the file waiting to be imported, the time of
// the last snippet export, and the hidden file input that picks backup files.
import { useCallback, useRef, useState } from "react";
import type { ImportMode } from "../../vault/document";
import type { ToastSink } from "../../vault/pipeline";
import { KEY_LAST_BACKUP_AT } from "../../storage/storageKeys";
import type { ItemKind } from "../../vault/types";
import type { VaultStore } from "../../vault/vaultStore";
import type { PendingImport } from "./secureBackupFile";
import { exportSecureBackup, importSecureBackup, readSecureBackupFile } from "./secureBackupFlow";
import { secureMessages, secureToastMs } from "./secureMessages";

export type SecureBackupMode = "export" | "export-secret" | "import";

export interface SecureBackupOptions {
  store: VaultStore;
  notify: ToastSink;
  /** The key text of the account stores; undefined while the account area is locked. */
  accountKey: () => string | undefined;
}

function readLastBackupAt(): number {
  try {
    const value = Number(globalThis.localStorage?.getItem(KEY_LAST_BACKUP_AT) ?? "0");
    return Number.isFinite(value) && value > 0 ? value : 0;
  } catch {
    return 0;
  }
}

export function useSecureBackup({ store, notify, accountKey }: SecureBackupOptions) {
  const [mode, setMode] = useState<SecureBackupMode | null>(null);
  const [pending, setPending] = useState<PendingImport | null>(null);
  const [lastBackupAt, setLastBackupAt] = useState(readLastBackupAt);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const keyRef = useRef(accountKey);
  keyRef.current = accountKey;
  const deps = { store, accountKey: () => keyRef.current() };

  const openExport = useCallback((scope: ItemKind) => {
    setPending(null);
    setMode(scope === "snippet" ? "export" : "export-secret");
  }, []);

  const openBackupPicker = useCallback(() => inputRef.current?.click(), []);

  const readBackupFile = useCallback(
    async (file: File) => {
      const recognised = await readSecureBackupFile(file);
      if (!recognised) {
        notify(secureMessages.notSecureBackup, "error", secureToastMs.notSecureBackup);
        return;
      }
      setPending(recognised);
      setMode("import");
    },
    [notify],
  );

  /** Closing drops the file waiting to be imported. */
  const closeSecureBackup = useCallback(() => {
    setMode(null);
    setPending(null);
  }, []);

  /** Resolves with the text for the dialog's error line; empty when there is none. */
  const runExport = async (password: string): Promise<string> => {
    const scope: ItemKind = mode === "export-secret" ? "secret" : "snippet";
    const outcome = await exportSecureBackup(deps, password, scope);
    if (outcome.ok) {
      closeSecureBackup();
      if (outcome.lastBackupAt !== undefined) setLastBackupAt(outcome.lastBackupAt);
    }
    if (outcome.toast) notify(outcome.toast.message, outcome.toast.tone, outcome.toast.ms);
    return outcome.ok ? "" : (outcome.error ?? "");
  };

  const runImport = async (password: string, importMode: ImportMode): Promise<string> => {
    if (!pending) return "";
    const outcome = await importSecureBackup(deps, pending, password, importMode);
    if (!outcome.ok) return outcome.error;
    closeSecureBackup();
    notify(outcome.toast.message, outcome.toast.tone, outcome.toast.ms);
    return "";
  };

  return {
    mode,
    /** Whether the file waiting to be imported needs the backup password. */
    needsPassword: !(pending && "legacyData" in pending),
    lastBackupAt,
    inputRef,
    openExport,
    openBackupPicker,
    readBackupFile,
    closeSecureBackup,
    runExport,
    runImport,
  };
}

export type SecureBackup = ReturnType<typeof useSecureBackup>;
