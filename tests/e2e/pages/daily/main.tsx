// The daily backup rows alone, over a stub desktop bridge whose files live in
// session storage (key "daily-test-files"), so they survive the restore's
// reload. ?items=n is the vault item count.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { AutoBackupSettings } from "../../../../page/backup";

interface StubFiles {
  files: Record<string, string>;
  pictures: Record<string, string>;
}

const KEY = "daily-test-files";
const read = (): StubFiles =>
  JSON.parse(sessionStorage.getItem(KEY) ?? '{"files":{},"pictures":{}}') as StubFiles;
const write = (state: StubFiles) => sessionStorage.setItem(KEY, JSON.stringify(state));
const listOf = (entries: Record<string, string>, size: (value: string) => number) =>
  Object.entries(entries)
    .map(([name, value]) => ({ name, size: size(value) }))
    .sort((a, b) => (a.name < b.name ? 1 : -1));
const fromB64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const toB64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const missing = () => Promise.reject(new Error("No such file or directory (os error 2)"));

globalThis.quilletDesktop = {
  backupList: async () => listOf(read().files, (text) => new TextEncoder().encode(text).length),
  backupRead: async (name) => {
    const text = read().files[name];
    return text === undefined ? missing() : new TextEncoder().encode(text);
  },
  backupSave: async (name, bytes) => {
    const state = read();
    state.files[name] = new TextDecoder().decode(bytes);
    write(state);
  },
  backupImageList: async () => listOf(read().pictures, (b64) => fromB64(b64).length),
  backupImageRead: async (name) => {
    const b64 = read().pictures[name];
    return b64 === undefined ? missing() : fromB64(b64);
  },
  backupImageSave: async (name, bytes) => {
    const state = read();
    state.pictures[name] = toB64(bytes);
    write(state);
  },
  backupImagePrune: async () => {},
};

const loads = Number(sessionStorage.getItem("daily-test-loads") ?? "0") + 1;
sessionStorage.setItem("daily-test-loads", String(loads));

const items = Number(new URLSearchParams(location.search).get("items") ?? "0");
createRoot(document.getElementById("root")!).render(
  <div className="settings-dialog">
    <AutoBackupSettings itemCount={items} />
  </div>,
);
