// Test page: the picture compression rows alone, over the page's own local storage. ?keys=a,b
// stands in for default service keys of the build (which has none).
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { CompressionSettings, userCompressionKey } from "../../../../page/images";

Object.assign(window, { userCompressionKey });

const root = document.getElementById("root")!;
// The rows are styled as they are inside the settings dialog.
root.className = "settings-dialog";
const keys = new URLSearchParams(location.search).get("keys");
createRoot(root).render(
  <CompressionSettings {...(keys !== null ? { defaultKeys: keys.split(",") } : {})} />,
);
