// Test page: the picture compression rows alone, over the page's own local storage.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { CompressionSettings, userCompressionKey } from "../../../../page/images";

Object.assign(window, { userCompressionKey });

createRoot(document.getElementById("root")!).render(<CompressionSettings />);
