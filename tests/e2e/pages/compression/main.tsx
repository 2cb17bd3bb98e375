// Test page: the picture compression rows alone, over the page's own local storage.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { CompressionSettings, userCompressionKey } from "../../../../page/images";

Object.assign(window, { userCompressionKey });

const root = document.getElementById("root")!;
// The rows are styled as they are inside the settings dialog.
root.className = "settings-dialog";
createRoot(root).render(<CompressionSettings />);
