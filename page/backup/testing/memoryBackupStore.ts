// An in-memory backup store for tests that keeps its files as the shell does:
// a daily save prunes the older days, and the picture list leaves out files
// whose bytes no longer hash to their name.
import { imageFileName, isDailyBackupName } from "../daily/dailyFile";
import { KEPT_DAILY_BACKUPS, type BackupFileInfo, type BackupStore } from "../daily/dailyStores";

/**
 * The daily files a save of `saved` deletes, by the shell's rule: the saved file stands for
 * today and stays, names dated after it (a clock set back) stay without counting, and of the
 * older names those beyond the newest `keep` - 1 go.
 */
export function dailyBackupsToPrune(names: string[], saved: string, keep: number): string[] {
  const older = names.filter((name) => name < saved).sort((a, b) => (a < b ? 1 : -1));
  return older.slice(Math.max(keep - 1, 0));
}

export class MemoryBackupStore implements BackupStore {
  readonly files = new Map<string, string>();
  readonly pictures = new Map<string, Uint8Array>();
  readonly pictureSaves: string[] = [];
  /** Thrown by the next daily file save when set. */
  saveError: unknown = null;
  /** Awaited before each picture save. */
  beforePictureSave: (name: string) => Promise<void> | void = () => {};

  async list(): Promise<BackupFileInfo[]> {
    return [...this.files]
      .map(([name, text]) => ({ name, size: new TextEncoder().encode(text).length }))
      .sort((a, b) => (a.name < b.name ? 1 : -1));
  }

  async save(name: string, text: string): Promise<void> {
    if (this.saveError !== null) throw this.saveError;
    this.files.set(name, text);
    const days = [...this.files.keys()].filter(isDailyBackupName);
    for (const pruned of dailyBackupsToPrune(days, name, KEPT_DAILY_BACKUPS)) {
      this.files.delete(pruned);
    }
  }

  async read(name: string): Promise<string> {
    const text = this.files.get(name);
    if (text === undefined) throw new Error("No such file or directory (os error 2)");
    return text;
  }

  images = {
    list: async (): Promise<BackupFileInfo[]> => {
      const intact: BackupFileInfo[] = [];
      for (const [name, bytes] of this.pictures) {
        const copy = new Uint8Array(bytes);
        if ((await imageFileName(copy)) === name) intact.push({ name, size: bytes.length });
      }
      return intact;
    },
    save: async (name: string, bytes: Uint8Array): Promise<void> => {
      await this.beforePictureSave(name);
      this.pictureSaves.push(name);
      this.pictures.set(name, new Uint8Array(bytes));
    },
    read: async (name: string): Promise<Uint8Array> => {
      const bytes = this.pictures.get(name);
      if (!bytes) throw new Error("No such file or directory (os error 2)");
      return new Uint8Array(bytes);
    },
    prune: async (keep: string[]): Promise<void> => {
      for (const name of [...this.pictures.keys()]) {
        if (!keep.includes(name)) this.pictures.delete(name);
      }
    },
  };
}
