import { defineConfig } from "vitest/config";

import { forLaunches } from "./tests/app/deadlines.ts";

// The built .deb, unpacked and started (scripts/test-package builds it first).
// Lintian takes a while on a busy machine; one start of the application needs
// the whole-application tests' budget.
export default defineConfig({
  test: {
    include: ["tests/package/**/*.package.test.ts"],
    setupFiles: ["tests/app/private-display.ts"],
    environment: "node",
    testTimeout: forLaunches(1),
    hookTimeout: forLaunches(1),
  },
});
