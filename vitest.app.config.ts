import { defineConfig } from "vitest/config";

import { forLaunches } from "./tests/app/deadlines.ts";

// The real application under WebKitWebDriver: one file after another, each
// with its own X server and session bus, starting its own instances. A test
// that starts the application more than twice says so with forLaunches().
export default defineConfig({
  test: {
    include: ["tests/app/**/*.app.test.ts"],
    setupFiles: ["tests/app/private-display.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: forLaunches(2),
    hookTimeout: forLaunches(2),
  },
});
