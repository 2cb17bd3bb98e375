// In-memory Storage for tests that run outside a browser.

export class MemoryStorage implements Storage {
  protected readonly entries: Map<string, string>;
  /** Every setItem call, in order, so tests can assert that nothing was written. */
  readonly writes: Array<[string, string]> = [];
  [name: string]: unknown;

  constructor(entries: Iterable<[string, string]> = []) {
    this.entries = new Map(entries);
  }

  get length(): number {
    return this.entries.size;
  }

  clear(): void {
    this.entries.clear();
  }

  getItem(key: string): string | null {
    return this.entries.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.entries.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.entries.delete(key);
  }

  setItem(key: string, value: string): void {
    this.writes.push([key, String(value)]);
    this.entries.set(key, String(value));
  }
}

/** Every key and value in order, to compare a storage byte for byte. */
export function storageSnapshot(storage: Storage): string {
  return JSON.stringify(
    [...Array(storage.length).keys()].map((index) => {
      const key = storage.key(index) as string;
      return [key, storage.getItem(key)];
    }),
  );
}
