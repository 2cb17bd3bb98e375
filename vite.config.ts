import { fileURLToPath } from "node:url";
import { defineConfig, type Alias } from "vite";
import react from "@vitejs/plugin-react";

/** read-excel-file's own modules, which the workbook reader calls without the package's entry
 *  point; the package's exports list none of them. */
export const readExcelModules: Alias = {
  find: /^read-excel-file\/modules\//,
  replacement: fileURLToPath(new URL("./node_modules/read-excel-file/modules/", import.meta.url)),
};

// The page is embedded into the shell and served from its own scheme, so the
// build must never produce inline scripts or references to outside hosts.
export default defineConfig({
  root: "page",
  base: "/",
  plugins: [react()],
  resolve: { alias: [readExcelModules] },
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
  // The phrase-table reader's worker loads its spreadsheet code on demand, as the page does.
  worker: { format: "es", rolldownOptions: { output: { charset: "ascii" } } },
});
