import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "./styles/global.css";
import { afterStartScreen } from "./ui/afterStartScreen";
import { App } from "./ui/hub/App";
import { MotionFeatures } from "./ui/motion/MotionFeatures";
import { loadPinyinDictionary } from "./vault/pinyinDictionary";

// The document's loading markup stays on screen until the page's own loading screen has
// rendered in its place, so no blank frame shows between the two.
const host = document.querySelector("main.loading-page");
if (host) {
  const root = document.createElement("div");
  root.id = "root";
  host.before(root);
  flushSync(() =>
    createRoot(root).render(
      <MotionFeatures>
        <App />
      </MotionFeatures>,
    ),
  );
  host.remove();
}

afterStartScreen(() => {
  // The mark lets a driver of the page wait for pinyin search; without the dictionary a search
  // finds what it finds without pinyin.
  loadPinyinDictionary().then(
    () => document.documentElement.setAttribute("data-pinyin", "loaded"),
    () => undefined,
  );
});
