import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["page/**/*.test.{ts,tsx}"],
    environment: "node",
    // Key derivations and vault-sized texts take seconds on a busy machine.
    testTimeout: 30_000,
  },
});
