import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "./styles/global.css";
import { App } from "./app/App";
import { loadAppWindow } from "./app/useAppWindow";
import { loadPinyinDictionary } from "./vault/search/pinyinDictionary";
import { registerStorageMirror } from "./vault/storageMirror";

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

// Work the start screen does not need waits until the window has shown it: a request still
// open holds back the load event, and a long task the first frames. A hidden document runs no
// animation frames, so it starts at once.
function afterStartScreen(task: () => void): void {
  const schedule = () => {
    if (document.hidden) setTimeout(task);
    else requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(task)));
  };
  if (document.readyState === "complete") schedule();
  else addEventListener("load", schedule, { once: true });
}

afterStartScreen(() => {
  void loadAppWindow();
  // The mark lets a driver of the page wait for pinyin search; without the dictionary a search
  // finds what it finds without pinyin.
  loadPinyinDictionary().then(
    () => document.documentElement.setAttribute("data-pinyin", "loaded"),
    () => undefined,
  );
});
