import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The page is embedded into the shell and served from its own scheme, so the
// build must never produce inline scripts or references to outside hosts.
export default defineConfig({
  root: "page",
  base: "/",
  plugins: [react()],
  // The default compression-service keys, comma-separated; none unless the build is given them.
  define: {
    __QUILLETT_COMPRESSION_KEYS__: JSON.stringify(process.env.QUILLETT_COMPRESSION_KEYS ?? ""),
  },
  build: {
    outDir: "../page-dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // Non-ASCII characters escaped: an all-ASCII script stays a one-byte string in the web
    // engine, so it decodes and parses faster and its retained source takes half the memory.
    rolldownOptions: { output: { charset: "ascii" } },
  },
});
