/**
 * The loaded vault of the load checks and the start-up benchmark: the seeding
 * module is bundled once and run in the real page under the driver, which
 * then reloads so the page opens what it stored.
 */
import { readFile } from "node:fs/promises";
import { resolve } from "node:path";
import { build } from "vite";

import { REPO } from "./harness";
import type { LoadSize } from "./loaded-vault.page";
import { pageOpened, type EngineSession } from "./support-engine";

export type { LoadSize } from "./loaded-vault.page";
export { loadedSnippets } from "./loaded-vault.page";

export const FULL_LOAD: LoadSize = { snippets: 10_000, pictures: 2_000, totp: 30, logins: 200 };

let bundled: Promise<string> | undefined;

/** The seeding module as one classic script that defines `__loadedVault`. */
export function seedingScript(): Promise<string> {
  bundled ??= (async () => {
    const output = await build({
      configFile: false,
      logLevel: "silent",
      root: REPO,
      define: { __QUILLETT_COMPRESSION_KEYS__: JSON.stringify("") },
      build: {
        write: false,
        minify: false,
        target: "es2022",
        lib: {
          entry: resolve(REPO, "tests/app/loaded-vault.page.ts"),
          formats: ["iife"],
          name: "__loadedVault",
        },
      },
    });
    const results = Array.isArray(output) ? output : [output];
    for (const result of results) {
      if (!("output" in result)) continue;
      const chunk = result.output.find((entry) => entry.type === "chunk");
      if (chunk && chunk.type === "chunk") return chunk.code;
    }
    throw new Error("the seeding bundle has no chunk");
  })();
  return bundled;
}

/**
 * Fills the page's stores with `size` and reloads the page; resolves with the
 * device key text once the page has opened what it stored.
 */
export async function seedLoaded(session: EngineSession, size: LoadSize): Promise<string> {
  const script = await seedingScript();
  const picture = (await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"))).toString(
    "base64",
  );
  // Thousands of picture writes outlast the driver's script time-out: the seeding runs on in
  // the page and is polled.
  await session.execute(
    `${script}\n` +
      "window.__seeded = null;" +
      "__loadedVault.seedLoadedVault(arguments[0], arguments[1]).then(" +
      "  (key) => { window.__seeded = { key }; }," +
      "  (error) => { window.__seeded = { error: String(error) }; });" +
      "return true;",
    [size, picture],
  );
  const seeded = await session.waitFor<{ key?: string; error?: string }>(
    "the seeded stores",
    "return window.__seeded;",
    600_000,
  );
  if (!seeded.key) throw new Error(`seeding failed: ${seeded.error}`);
  const deviceKey = seeded.key;
  await session.execute("window.__reloading = true; location.reload(); return true;");
  await session.waitFor("the reloaded document", "return window.__reloading !== true;", 60_000);
  await pageOpened(session);
  return deviceKey;
}

/** The account stores' record counts, read in the page through its store functions. */
export async function accountCounts(
  session: EngineSession,
): Promise<{ totp: number; logins: number }> {
  const script = await seedingScript();
  return session.execute(`${script}\nreturn __loadedVault.accountCounts();`);
}
