// A stub desktop bridge offering only the backup members, over a MemoryBackupStore kept in
// session storage (key "daily-test-files"), so its files survive the restore's reload.
import { MemoryBackupStore } from "../../../../page/backup/testing/memoryBackupStore";

/** The stored form: daily files as text, pictures as base64. */
interface StubFiles {
  files: Record<string, string>;
  pictures: Record<string, string>;
}

const KEY = "daily-test-files";
const fromB64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const toB64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));

function loadStore(): MemoryBackupStore {
  const stored = JSON.parse(
    sessionStorage.getItem(KEY) ?? '{"files":{},"pictures":{}}',
  ) as StubFiles;
  const store = new MemoryBackupStore();
  for (const [name, text] of Object.entries(stored.files)) store.files.set(name, text);
  for (const [name, b64] of Object.entries(stored.pictures)) store.pictures.set(name, fromB64(b64));
  return store;
}

function keep(store: MemoryBackupStore) {
  const stored: StubFiles = {
    files: Object.fromEntries(store.files),
    pictures: Object.fromEntries([...store.pictures].map(([name, bytes]) => [name, toB64(bytes)])),
  };
  sessionStorage.setItem(KEY, JSON.stringify(stored));
}

export function installBackupStub(): void {
  // Read afresh on each call: a test may change the stored files behind the page's back.
  const images = () => loadStore().images;
  globalThis.quilletDesktop = {
    backupList: () => loadStore().list(),
    backupRead: async (name) => new TextEncoder().encode(await loadStore().read(name)),
    backupSave: async (name, bytes) => {
      const store = loadStore();
      await store.save(name, new TextDecoder().decode(bytes));
      keep(store);
    },
    backupImageList: () => images().list(),
    backupImageRead: (name) => images().read(name),
    backupImageSave: async (name, bytes) => {
      const store = loadStore();
      await store.images.save(name, bytes);
      keep(store);
    },
    backupImagePrune: async (names) => {
      const store = loadStore();
      await store.images.prune(names);
      keep(store);
    },
  };
}
