import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "./styles/global.css";
import { App } from "./ui/hub/App";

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
