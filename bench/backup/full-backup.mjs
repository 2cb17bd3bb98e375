// Run: node bench/backup/full-backup.mjs   (or bench/backup/run; part of `make bench`)
//
// Snapshot, seal and file pieces of a full backup holding 32 MiB of pictures,
// measured side by side with a bare AES-GCM plus base64 of the same bytes.
// The password key is derived once, so the derivation is in neither side.
// Loads the page's TypeScript through Vite's SSR loader over fake-indexeddb.
import { IDBFactory } from "fake-indexeddb";
import { pageModules, sideBySide } from "../support/measure.mjs";

const PICTURE_BYTES = 32 * 1024 * 1024;
const PICTURES = 64;
const RUNS = 5;
// A backup copies the bytes through base64 twice (records, then ciphertext)
// and once through JSON and UTF-8; the bare side encodes once.
const CEILING = 4;

globalThis.indexedDB = new IDBFactory();
const server = await pageModules();
const { MemoryStorage } = await server.ssrLoadModule("/page/storage/testing/memoryStorage.ts");
globalThis.localStorage = new MemoryStorage();
const { deriveBackupKey, fullBackupParts, sealWithKey } = await server.ssrLoadModule(
  "/page/backup/full/fullBackupFile.ts",
);
const { takeSnapshot } = await server.ssrLoadModule("/page/backup/snapshot/takeSnapshot.ts");
const { seedPictures } = await server.ssrLoadModule("/page/backup/testing/pictures.ts");
const { toBase64 } = await server.ssrLoadModule("/page/crypto/base64.ts");

const size = PICTURE_BYTES / PICTURES;
const all = new Uint8Array(PICTURE_BYTES);
for (let at = 0; at < all.length; at += 65536) crypto.getRandomValues(all.subarray(at, at + 65536));
const ids = Array.from({ length: PICTURES }, (_, i) => `picture-${i}`);
await seedPictures({
  meta: ids.map((id) => ({ id, iv: "aXY=", ciphertext: "bWV0YQ==" })),
  blobs: ids.map((id, i) => ({
    id,
    iv: "aXY=",
    ciphertext: all.slice(i * size, (i + 1) * size).buffer,
  })),
});
localStorage.setItem("quillet.theme", "dark");

const salt = crypto.getRandomValues(new Uint8Array(16));
const key = await deriveBackupKey("benchmark password", salt, 1000);
const iv = crypto.getRandomValues(new Uint8Array(12));

const ours = async () => {
  const snapshot = await takeSnapshot("page-storage");
  const file = await sealWithKey(snapshot, key, salt);
  return new Blob(fullBackupParts(file)).size;
};
const bare = async () => {
  const sealed = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, all);
  return toBase64(new Uint8Array(sealed)).length;
};

const [backupMs, bareMs] = await sideBySide(ours, bare, { runs: RUNS });
const ratio = backupMs / bareMs;
console.log(
  `full backup of ${PICTURES} pictures (32 MiB): ${backupMs.toFixed(0)} ms vs bare AES-GCM + base64 ${bareMs.toFixed(0)} ms = ${ratio.toFixed(2)}x (ceiling ${CEILING}x)`,
);
await server.close();
process.exit(ratio <= CEILING ? 0 : 1);
