import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The page is embedded into the shell and served from its own scheme, so the
// build must never produce inline scripts or references to outside hosts.
export default defineConfig({
  root: "page",
  base: "/",
  plugins: [react()],
  build: {
    outDir: "../page-dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
});
