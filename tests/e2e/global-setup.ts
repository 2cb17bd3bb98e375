import { existsSync, readdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build, type Plugin } from "vite";
import type { TestProject } from "vitest/node";
import { readExcelModules } from "../../vite.config.js";
import { fakeAiRoute } from "./fake-ai";
import { startStaticServer } from "./static-server";

declare module "vitest" {
  export interface ProvidedContext {
    e2eOrigin: string;
    e2eAppBuilt: boolean;
  }
}

const repo = resolve(import.meta.dirname, "../..");
const pagesRoot = join(repo, "tests/e2e/pages");
export const PAGES_PREFIX = "/__pages/";
/** Files a page may fetch from its own origin. */
export const FIXTURES_PREFIX = "/__fixtures/";

/** The policy the shell serves the document with, minus its per-document script hashes. */
export const PAGE_CSP = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' blob: data:",
  "font-src 'self' data:",
  "media-src 'self' blob:",
  "connect-src 'self'",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
  "frame-ancestors 'none'",
].join("; ");

/** The document of a test page that brings only its main.tsx: an empty root for React. */
function standardPageDocument(name: string): string {
  return `<!doctype html>
<html lang="zh-CN">
  <head>
    <meta charset="utf-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <title>${name}</title>
  </head>
  <body>
    <div id="root"></div>
    <script type="module" src="./main.tsx"></script>
  </body>
</html>
`;
}

/**
 * Each folder's index.html by name; a folder with a main.tsx and no index.html of its own gets
 * the standard document, served from memory under the same path.
 */
function testPageInputs(): { input: Record<string, string>; generated: Map<string, string> } {
  const input: Record<string, string> = {};
  const generated = new Map<string, string>();
  if (!existsSync(pagesRoot)) return { input, generated };
  for (const entry of readdirSync(pagesRoot, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    const html = join(pagesRoot, entry.name, "index.html");
    if (existsSync(html)) input[entry.name] = html;
    else if (existsSync(join(pagesRoot, entry.name, "main.tsx"))) {
      input[entry.name] = html;
      generated.set(html, standardPageDocument(entry.name));
    }
  }
  return { input, generated };
}

function generatedPages(generated: Map<string, string>): Plugin {
  return {
    name: "quillett-test-page-documents",
    enforce: "pre",
    resolveId: (id) => (generated.has(id) ? id : undefined),
    load: (id) => generated.get(id),
  };
}

async function buildTestPages(outDir: string): Promise<void> {
  const { input, generated } = testPageInputs();
  if (Object.keys(input).length === 0) return;
  await build({
    configFile: false,
    root: pagesRoot,
    base: PAGES_PREFIX,
    logLevel: "warn",
    plugins: [generatedPages(generated), react()],
    // As the page's own build resolves and bundles the phrase-table reader.
    resolve: { alias: [readExcelModules] },
    worker: { format: "es" },
    build: {
      outDir,
      emptyOutDir: true,
      target: "es2022",
      minify: false,
      modulePreload: { polyfill: false },
      assetsInlineLimit: 0,
      reportCompressedSize: false,
      rolldownOptions: { input },
    },
  });
}

export default async function setup(project: TestProject) {
  const pagesOut = await mkdtemp(join(tmpdir(), "quillet-e2e-pages-"));
  await buildTestPages(pagesOut);
  const appDist = join(repo, "page-dist");
  const server = await startStaticServer(
    [
      { prefix: "/", root: appDist, csp: PAGE_CSP },
      { prefix: PAGES_PREFIX, root: pagesOut, csp: PAGE_CSP },
      { prefix: FIXTURES_PREFIX, root: join(repo, "tests/fixtures/library") },
    ],
    [fakeAiRoute],
  );
  project.provide("e2eOrigin", server.origin);
  project.provide("e2eAppBuilt", existsSync(join(appDist, "index.html")));
  return async () => {
    await server.close();
    await rm(pagesOut, { recursive: true, force: true });
  };
}
