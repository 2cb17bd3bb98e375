import { defineConfig } from "vitest/config";

import { forLaunches } from "./tests/app/deadlines.ts";

// The real application under WebKitWebDriver. Each file has its own X server,
// session bus and window manager and starts its own instances, so files run
// side by side (their waits are conditions with deadlines sized for a busy
// machine). A test that starts the application more than twice says so with
// forLaunches().
export default defineConfig({
  test: {
    include: ["tests/app/**/*.app.test.ts"],
    setupFiles: ["tests/app/private-display.ts"],
    environment: "node",
    fileParallelism: true,
    maxWorkers: 4,
    testTimeout: forLaunches(2),
    hookTimeout: forLaunches(2),
  },
});
