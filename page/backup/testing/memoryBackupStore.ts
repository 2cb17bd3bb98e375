// An in-memory backup store for tests, with the shell's picture part: its
// list leaves out files whose bytes no longer hash to their name.
import { imageFileName } from "../daily/dailyFile";
import type { BackupFileInfo, BackupStore } from "../daily/dailyStores";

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
