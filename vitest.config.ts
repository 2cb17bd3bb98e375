import { defineConfig } from "vitest/config";
import { readExcelModules } from "./vite.config.js";

export default defineConfig({
  resolve: { alias: [readExcelModules] },
  test: {
    // The generator's tests run here too: it decides what the built page may run.
    include: ["page/**/*.test.{ts,tsx}", "tools/**/*.test.mjs"],
    environment: "node",
    // Key derivations and vault-sized texts take seconds on a busy machine.
    testTimeout: 30_000,
  },
});
