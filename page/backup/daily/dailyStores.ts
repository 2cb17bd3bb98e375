// Where daily backups live: files the shell keeps, or one local-storage entry
// in a plain browser.
import { desktopBridge, type QuilletDesktop } from "../../bridge/desktop";
import { KEY_WEB_BACKUPS } from "../../storage/storageKeys";
import { isDailyBackupName, isImageFileName } from "./dailyFile";
import { fromUtf8InSlices, utf8InSlices } from "./slicedText";

export interface BackupFileInfo {
  name: string;
  size: number;
}

export interface BackupImageStore {
  list(): Promise<BackupFileInfo[]>;
  save(name: string, bytes: Uint8Array): Promise<void>;
  read(name: string): Promise<Uint8Array>;
  prune(keep: string[]): Promise<void>;
}

export interface BackupStore {
  list(): Promise<BackupFileInfo[]>;
  save(name: string, text: string): Promise<void>;
  read(name: string): Promise<string>;
  images?: BackupImageStore;
}

export const KEPT_DAILY_BACKUPS = 7;

type DesktopBackups = Required<Pick<QuilletDesktop, "backupSave" | "backupList" | "backupRead">>;

function offersDailyFiles(
  bridge: QuilletDesktop | undefined,
): bridge is QuilletDesktop & DesktopBackups {
  return (
    typeof bridge?.backupSave === "function" &&
    typeof bridge.backupList === "function" &&
    typeof bridge.backupRead === "function"
  );
}

function imagePart(bridge: QuilletDesktop): BackupImageStore | undefined {
  const { backupImageSave, backupImageList, backupImageRead, backupImagePrune } = bridge;
  if (!backupImageSave || !backupImageList || !backupImageRead || !backupImagePrune) {
    return undefined;
  }
  return {
    list: async () => (await backupImageList()).filter((file) => isImageFileName(file.name)),
    save: (name, bytes) => backupImageSave(name, bytes),
    read: (name) => backupImageRead(name),
    prune: (keep) => backupImagePrune(keep),
  };
}

export function desktopBackupStore(bridge: QuilletDesktop & DesktopBackups): BackupStore {
  const store: BackupStore = {
    list: async () => (await bridge.backupList()).filter((file) => isDailyBackupName(file.name)),
    // A day's text runs to megabytes: encoded and decoded in slices, so the page keeps its turns.
    save: async (name, text) => bridge.backupSave(name, await utf8InSlices(text)),
    read: async (name) => fromUtf8InSlices(await bridge.backupRead(name)),
  };
  const images = imagePart(bridge);
  if (images) store.images = images;
  return store;
}

/** Names beyond the newest seven, newest first. */
export function backupsToDrop(names: string[]): string[] {
  return names.filter(isDailyBackupName).sort().reverse().slice(KEPT_DAILY_BACKUPS);
}

function readWebBackups(storage: Storage): Record<string, string> {
  const text = storage.getItem(KEY_WEB_BACKUPS);
  if (text === null) return {};
  const value: unknown = JSON.parse(text);
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const backups: Record<string, string> = {};
  for (const [name, entry] of Object.entries(value)) {
    if (typeof entry === "string") backups[name] = entry;
  }
  return backups;
}

export function webBackupStore(storage: Storage = globalThis.localStorage): BackupStore {
  return {
    list: async () =>
      Object.entries(readWebBackups(storage))
        .filter(([name]) => isDailyBackupName(name))
        .sort(([a], [b]) => (a < b ? 1 : a > b ? -1 : 0))
        .map(([name, text]) => ({ name, size: text.length })),
    save: async (name, text) => {
      const backups = readWebBackups(storage);
      backups[name] = text;
      for (const dropped of backupsToDrop(Object.keys(backups))) delete backups[dropped];
      storage.setItem(KEY_WEB_BACKUPS, JSON.stringify(backups));
    },
    read: async (name) => {
      const text = readWebBackups(storage)[name];
      if (text === undefined) throw new Error(`no backup named ${name}`);
      return text;
    },
  };
}

/** The shell's files when the bridge offers them, else the browser store. */
export function pickBackupStore(): BackupStore {
  const bridge = desktopBridge();
  return offersDailyFiles(bridge) ? desktopBackupStore(bridge) : webBackupStore();
}
