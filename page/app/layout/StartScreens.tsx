// The screens shown before the vault is open: loading, and the start-up error.
import { Suspense, useEffect, useState } from "react";
import { newestDailyDeviceKey, pickBackupStore, type BackupFileInfo } from "../../backup";
import { desktopBridge } from "../../bridge/desktop";
import { VaultMark } from "../../ui/icons/VaultMark";
import { preloadable } from "../../ui/preloadable";
import {
  putBackOffer,
  readReplacedRecords,
  replacedKinds,
  type ReplacedKind,
  type ReplacedRecords,
} from "../../vault/replacedRecords";
import { formatDateTime } from "../../vault/datetime";
import { saveMessages } from "../../vault/saveMessages";
import { putBackReplacedRecords } from "../../vault/storageMirror";

/** The same markup as the document's static placeholder, so the swap does not flicker. */
export function LoadingScreen() {
  return (
    <main className="loading-page">
      <VaultMark />
      <span>正在打开 Quillett…</span>
    </main>
  );
}

/** The desktop's daily backups, newest first; none in a browser or when the list fails. */
export async function desktopDailyBackups(): Promise<BackupFileInfo[]> {
  if (typeof desktopBridge()?.backupList !== "function") return [];
  return pickBackupStore()
    .list()
    .catch(() => []);
}

/** The device key of the desktop's newest daily backup, if one carries it. */
export async function desktopDailyDeviceKey(): Promise<string | undefined> {
  if (typeof desktopBridge()?.backupList !== "function") return undefined;
  return newestDailyDeviceKey(pickBackupStore()).catch(() => undefined);
}

const KIND_WORDS: Record<ReplacedKind, string> = {
  phrases: "短语",
  accounts: "账号",
  settings: "设置",
};

/** The kept copy's records that differ from today's and may go back; none when nothing does. */
async function replacedOffer(): Promise<ReplacedRecords | undefined> {
  const copy = await readReplacedRecords();
  return copy && putBackOffer(copy, localStorage).catch(() => undefined);
}

// Loaded only when asked for, never with the start screen.
const autoRestore = preloadable(() =>
  import("../../backup/daily/AutoRestoreDialog").then((m) => m.AutoRestoreDialog),
);
const fullBackup = preloadable(() =>
  import("../../backup/full/FullBackupDialog").then((m) => m.FullBackupDialog),
);
const AutoRestoreDialog = autoRestore.Component;
const FullBackupDialog = fullBackup.Component;

// Screens whose stored data is gone or does not open: a backup can bring it back.
const RESTORABLE: ReadonlySet<string> = new Set([
  saveMessages.startupMissing,
  saveMessages.startupUnreadable,
  saveMessages.startupUnavailable,
]);

export interface StartupErrorScreenProps {
  reason: string;
  /** Stores a new empty vault; offered only where the stored data is missing. */
  onStartEmpty?: () => Promise<void>;
}

export function StartupErrorScreen({ reason, onStartEmpty }: StartupErrorScreenProps) {
  const [backups, setBackups] = useState<BackupFileInfo[]>([]);
  const [choosing, setChoosing] = useState(false);
  const [fullRestore, setFullRestore] = useState(false);
  const [starting, setStarting] = useState(false);
  const [replaced, setReplaced] = useState<ReplacedRecords>();
  const [putBackFailed, setPutBackFailed] = useState(false);
  const missing = reason === saveMessages.startupMissing;

  useEffect(() => {
    if (!RESTORABLE.has(reason)) return;
    let live = true;
    void desktopDailyBackups().then((found) => {
      if (live) setBackups(found);
    });
    void replacedOffer().then((offer) => {
      if (live) setReplaced(offer);
    });
    return () => {
      live = false;
    };
  }, [reason]);

  const putBack = () => {
    setStarting(true);
    setPutBackFailed(false);
    putBackReplacedRecords(localStorage).then(
      () => window.location.reload(),
      () => {
        setStarting(false);
        setPutBackFailed(true);
      },
    );
  };

  const startEmpty = () => {
    if (!onStartEmpty || starting) return;
    setStarting(true);
    void onStartEmpty().then(
      () => window.location.reload(),
      () => setStarting(false),
    );
  };

  return (
    <>
      <main className="start-error" role="alert">
        <VaultMark />
        <h1>Quillett 无法打开数据</h1>
        <p>{reason}</p>
        {replaced && (
          <p>
            {formatDateTime(replaced.replacedAt)} 启动时，本地存储里与本机副本不同的内容（
            {replacedKinds(replaced)
              .map((kind) => KIND_WORDS[kind])
              .join("、")}
            ）被副本替换了；替换前的内容还留着。
            {putBackFailed && "没能恢复，请再试一次。"}
          </p>
        )}
        <div className="start-error-actions">
          {replaced && (
            <button type="button" disabled={starting} onClick={putBack}>
              恢复替换前的内容
            </button>
          )}
          {backups.length > 0 && (
            <button type="button" onClick={() => setChoosing(true)}>
              从自动备份恢复
            </button>
          )}
          {RESTORABLE.has(reason) && (
            <button type="button" onClick={() => setFullRestore(true)}>
              从完整备份恢复
            </button>
          )}
          {missing ? (
            onStartEmpty && (
              <button type="button" disabled={starting} onClick={startEmpty}>
                从空白开始
              </button>
            )
          ) : (
            <button type="button" onClick={() => window.location.reload()}>
              重试
            </button>
          )}
        </div>
      </main>
      <Suspense fallback={null}>
        {choosing && (
          <AutoRestoreDialog
            backups={backups}
            itemCount={0}
            addBack
            onClose={() => setChoosing(false)}
          />
        )}
        {fullRestore && (
          <FullBackupDialog mode="restore" itemCount={0} onClose={() => setFullRestore(false)} />
        )}
      </Suspense>
    </>
  );
}
