// The application itself, fetched once the document's start screen is on screen: React, the
// start check and the hub are parsed and run only after the first frame.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { loadAppWindow } from "./app/useAppWindow";
import { loadPinyinDictionary } from "./vault/search/pinyinDictionary";
import { registerStorageMirror } from "./vault/storageMirror";

export function startApp(): void {
  // Before anything can write: every store's writes are confirmed through the shell's mirror.
  registerStorageMirror();

  // The document's loading markup stays on screen until the page's own loading screen has
  // rendered in its place, so no blank frame shows between the two.
  const host = document.querySelector("main.loading-page");
  if (host) {
    const root = document.createElement("div");
    root.id = "root";
    host.before(root);
    flushSync(() => createRoot(root).render(<App />));
    host.remove();
  }

  // In a task of their own, after the start screen's render and the start check it began.
  setTimeout(() => {
    void loadAppWindow();
    // The mark lets a driver of the page wait for pinyin search; without the dictionary a
    // search finds what it finds without pinyin.
    loadPinyinDictionary().then(
      () => document.documentElement.setAttribute("data-pinyin", "loaded"),
      () => undefined,
    );
  });
}
