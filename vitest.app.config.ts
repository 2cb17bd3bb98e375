import { defineConfig } from "vitest/config";

// The real application under WebKitWebDriver: one file after another, each
// starting its own instance, with time for WebKit to start under Xvfb.
export default defineConfig({
  test: {
    include: ["tests/app/**/*.app.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
