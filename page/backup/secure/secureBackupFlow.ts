// Export and import of a secure backup, outside React: what is read, sealed, merged and written,
// and what the user is told.
import { checkRecords, isAccountItem, isTotpAccount } from "../../accounts";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { openTotpStore } from "../../crypto/totpStore";
import { mergeImport, vaultSubsetForKind, type ImportMode } from "../../vault/document";
import type { ToastTone } from "../../vault/pipeline";
import { trySave } from "../../vault/saveMessages";
import { KEY_LAST_BACKUP_AT } from "../../storage/storageKeys";
import type { ItemKind } from "../../vault/types";
import type { VaultStore } from "../../vault/vaultStore";
import {
  downloadFailedText,
  downloadFile,
  savedWhereText,
  type DownloadResult,
} from "../../bridge/download";
import {
  buildSecureBackupFile,
  openVaultEnvelope,
  recognizeSecureBackup,
  sealVaultEnvelope,
  secureBackupFileName,
  SECURE_BACKUP_TYPE,
  type PendingImport,
  type SecureBackupFile,
} from "./secureBackupFile";
import {
  ACCOUNTS_LOCKED_SUFFIX,
  ACCOUNTS_PARTLY_WRITTEN_SUFFIX,
  importedText,
  secureMessages,
  secureToastMs,
  skippedRecordsSuffix,
} from "./secureMessages";
import {
  mergeVaultBox,
  openVaultBox,
  sealVaultBox,
  type VaultBox,
  type VaultBoxContent,
} from "./secureVaultBox";

export interface SecureBackupDeps {
  store: VaultStore;
  /** The key text of the account stores; undefined while the account area is locked. */
  accountKey: () => string | undefined;
  storage?: Storage;
  /** Offers the file to the user and settles when that ended; the page's download by default. */
  download?: (text: string, fileName: string) => Promise<DownloadResult>;
}

export interface Toast {
  message: string;
  tone: ToastTone;
  ms?: number;
}

export type ExportOutcome =
  | { ok: true; toast: Toast; lastBackupAt?: number }
  /** The dialog stays open: with a toast, or with `error` in its error line. */
  | { ok: false; toast?: Toast; error?: string };

export type ImportOutcome = { ok: true; toast: Toast } | { ok: false; error: string };

const storageOf = (deps: SecureBackupDeps) => deps.storage ?? globalThis.localStorage;

function accountStores(deps: SecureBackupDeps, key: string) {
  const storage = storageOf(deps);
  return { totp: openTotpStore(key, storage), items: openAccountItemStore(key, storage) };
}

async function readAccountArea(deps: SecureBackupDeps): Promise<VaultBoxContent> {
  const key = deps.accountKey();
  if (key === undefined || key === "") throw new Error("The account area is locked");
  const stores = accountStores(deps, key);
  return { totp: await stores.totp.list(), items: await stores.items.list() };
}

const pageDownload = (text: string, fileName: string) =>
  downloadFile([text], fileName, SECURE_BACKUP_TYPE);

export async function exportSecureBackup(
  deps: SecureBackupDeps,
  password: string,
  scope: ItemKind,
): Promise<ExportOutcome> {
  let file: SecureBackupFile;
  let download: DownloadResult;
  try {
    const envelope = await sealVaultEnvelope(
      vaultSubsetForKind(deps.store.currentVault(), scope),
      password,
    );
    let box: VaultBox | undefined;
    if (scope === "secret") {
      let area: VaultBoxContent;
      try {
        area = await readAccountArea(deps);
      } catch {
        return {
          ok: false,
          toast: {
            message: secureMessages.accountsUnreadable,
            tone: "error",
            ms: secureToastMs.accountsUnreadable,
          },
        };
      }
      if (area.totp.length > 0 || area.items.length > 0) box = await sealVaultBox(area, password);
    }
    const now = Date.now();
    file = buildSecureBackupFile(scope, envelope, box, now);
    download = await (deps.download ?? pageDownload)(
      JSON.stringify(file),
      secureBackupFileName(scope, now),
    );
  } catch {
    return { ok: false, error: secureMessages.exportFailed };
  }
  if (download.state === "failed") return { ok: false, error: downloadFailedText(download.folder) };
  const exported = (message: string) =>
    download.state === "saved" ? message + "：" + savedWhereText(download) : message;
  if (scope === "secret")
    return { ok: true, toast: { message: exported(secureMessages.secretExported), tone: "ok" } };
  try {
    storageOf(deps).setItem(KEY_LAST_BACKUP_AT, String(file.createdAt));
  } catch {
    // The export itself is done; only the settings row's date stays behind.
  }
  return {
    ok: true,
    toast: { message: exported(secureMessages.snippetExported), tone: "ok" },
    lastBackupAt: file.createdAt,
  };
}

/** Recognises a picked file; undefined (and nothing kept) for anything else. */
export async function readSecureBackupFile(
  file: Pick<Blob, "text">,
): Promise<PendingImport | undefined> {
  try {
    return await recognizeSecureBackup(await file.text());
  } catch {
    return undefined;
  }
}

export async function importSecureBackup(
  deps: SecureBackupDeps,
  pending: PendingImport,
  password: string,
  mode: ImportMode,
): Promise<ImportOutcome> {
  let content: unknown;
  let boxContent: VaultBoxContent | undefined;
  try {
    content =
      "legacyData" in pending
        ? pending.legacyData
        : await openVaultEnvelope(pending.envelope, password);
    const box = "vaultBox" in pending ? pending.vaultBox : undefined;
    if (box) boxContent = await openVaultBox(box, password);
  } catch {
    return { ok: false, error: secureMessages.importFailed };
  }

  const scope = "scope" in pending ? pending.scope : undefined;
  let count = 0;
  const saved = await trySave(() =>
    deps.store.commitVault((current) => {
      const result = mergeImport(current, content, mode, () => crypto.randomUUID(), scope);
      count = result.count;
      return result.data;
    }),
  );
  if (!saved.saved) return { ok: false, error: saved.error };

  const done = importedText(mode, count);
  if (!boxContent)
    return { ok: true, toast: { message: done, tone: "ok", ms: secureToastMs.imported } };
  const key = deps.accountKey();
  if (key === undefined || key === "") {
    return {
      ok: true,
      toast: {
        message: done + ACCOUNTS_LOCKED_SUFFIX,
        tone: "error",
        ms: secureToastMs.accountsLeftOut,
      },
    };
  }
  // Records of the backup that fail their shape check are left out and counted.
  const incoming = checkVaultBoxContent(boxContent);
  try {
    const stores = accountStores(deps, key);
    const current = { totp: await stores.totp.list(), items: await stores.items.list() };
    const merged = mergeVaultBox(current, incoming.content, mode);
    await stores.totp.replaceAll(merged.totp);
    await stores.items.replaceAll(merged.items);
  } catch {
    return {
      ok: true,
      toast: {
        message: done + ACCOUNTS_PARTLY_WRITTEN_SUFFIX,
        tone: "error",
        ms: secureToastMs.accountsLeftOut,
      },
    };
  }
  if (incoming.skipped > 0) {
    return {
      ok: true,
      toast: {
        message: done + skippedRecordsSuffix(incoming.skipped),
        tone: "error",
        ms: secureToastMs.accountsLeftOut,
      },
    };
  }
  return { ok: true, toast: { message: done, tone: "ok", ms: secureToastMs.imported } };
}

function checkVaultBoxContent(box: VaultBoxContent): {
  content: VaultBoxContent;
  skipped: number;
} {
  const totp = checkRecords(box.totp, isTotpAccount);
  const items = checkRecords(box.items, isAccountItem);
  return {
    content: { totp: totp.records, items: items.records },
    skipped: totp.skipped + items.skipped,
  };
}
