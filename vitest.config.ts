import { defineConfig } from "vitest/config";
import { readExcelModules } from "./vite.config.js";

export default defineConfig({
  resolve: { alias: [readExcelModules] },
  test: {
    include: ["page/**/*.test.{ts,tsx}"],
    environment: "node",
    // Key derivations and vault-sized texts take seconds on a busy machine.
    testTimeout: 30_000,
  },
});
