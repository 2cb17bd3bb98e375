import { createRoot } from "react-dom/client";

function App() {
  return <main className="app-shell">Quillett</main>;
}

const host = document.querySelector("main.loading-page");
if (host) {
  const root = document.createElement("div");
  root.id = "root";
  host.replaceWith(root);
  createRoot(root).render(<App />);
}
