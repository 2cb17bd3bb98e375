import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { PAGE_CSP } from "./global-setup";
import { useBrowser } from "./harness";
import { startStaticServer, type StaticServer } from "./static-server";

const e2e = useBrowser();
let root = "";
let server: StaticServer;

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), "quillet-static-"));
  await writeFile(
    join(root, "index.html"),
    `<!doctype html><title>t</title><script>document.title = "inline ran";</script>` +
      `<img src="data:image/png;base64,AAAA" onerror="document.title='handler ran'">`,
  );
  server = await startStaticServer([{ prefix: "/", root, csp: PAGE_CSP }]);
});

afterAll(async () => {
  await server.close();
  await rm(root, { recursive: true, force: true });
});

it("lets the document's own inline scripts run under the page policy, and nothing else inline", async () => {
  const context = await e2e.browser.newContext();
  const page = await context.newPage();
  await page.goto(`${server.origin}/`);
  expect(await page.title()).toBe("inline ran");
  await context.close();
});

it("serves nothing outside its folder", async () => {
  for (const path of ["/../etc/passwd", "/%2e%2e/etc/passwd", "/..%2fetc%2fpasswd"]) {
    const response = await fetch(`${server.origin}${path}`);
    expect(response.status, path).toBe(404);
  }
});
