import { defineConfig } from "vitest/config";

// Browser tests: one Chromium per file, files one after another so they never
// compete for the CPU and timing-sensitive checks stay stable.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.e2e.test.ts"],
    environment: "node",
    fileParallelism: false,
    globalSetup: ["tests/e2e/global-setup.ts"],
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});
