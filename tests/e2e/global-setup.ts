import { existsSync, readdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build } from "vite";
import type { TestProject } from "vitest/node";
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

function testPageInputs(): Record<string, string> {
  if (!existsSync(pagesRoot)) return {};
  const inputs: Record<string, string> = {};
  for (const entry of readdirSync(pagesRoot, { withFileTypes: true })) {
    const html = join(pagesRoot, entry.name, "index.html");
    if (entry.isDirectory() && existsSync(html)) inputs[entry.name] = html;
  }
  return inputs;
}

async function buildTestPages(outDir: string): Promise<void> {
  const input = testPageInputs();
  if (Object.keys(input).length === 0) return;
  await build({
    configFile: false,
    root: pagesRoot,
    base: PAGES_PREFIX,
    logLevel: "warn",
    plugins: [react()],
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
