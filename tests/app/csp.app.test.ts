// The document's policy as WebKitGTK enforces it: in a test program on the
// real backend (a document with listed and unlisted inline scripts) and in the
// real window (the built document, fallbacks and a script added at run time).
import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { launch, makeHome, REPO } from "./harness";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);
const SCHEME_HOST = resolve(REPO, process.env.BUILD ?? "build", "quillett_scheme_host");

interface CspReport {
  listedRan: boolean;
  unlistedRan: boolean;
  injectedRan: boolean;
  injectedListedRan: boolean;
  violations: number;
  policy: string;
}

describe("the policy header in WebKitGTK", () => {
  it("runs inline scripts whose hash it lists and no others, parsed or added later", async () => {
    const home = await makeHome();
    const { stdout } = await run(SCHEME_HOST, ["csp"], { env: home.env, timeout: 60_000 });
    const report = JSON.parse(stdout.trim().split("\n").pop()!) as CspReport;
    expect(report).toMatchObject({
      listedRan: true,
      unlistedRan: false,
      injectedListedRan: true,
      injectedRan: false,
    });
    expect(report.violations).toBeGreaterThanOrEqual(1);
    expect(report.policy).toMatch(/script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*'){2};/);
  });
});

describe("the built document in the real window", () => {
  let driver: WebDriver;

  beforeAll(async () => {
    driver = await launch(await makeHome());
    await driver.waitFor("return document.readyState === 'complete'");
  });

  afterAll(async () => {
    await driver?.quit();
  });

  it("answers the root and unknown paths with the document, under the policy header", async () => {
    const answers = await driver.execute<{ body: string; policy: string | null }[]>(
      "return Promise.all(['/', '/no/such/page', '/index.html'].map((path) =>" +
        "  fetch(path).then(async (r) => ({ body: await r.text()," +
        "    policy: r.headers.get('content-security-policy') }))));",
    );
    // The last is the document itself (its bytes are checked against the build elsewhere).
    const document = answers[2];
    expect(document.body).toMatch(/^<!DOCTYPE html>/i);
    for (const answer of answers) {
      expect(answer.body).toBe(document.body);
      expect(answer.policy).toMatch(/(^|; )script-src 'self'[^;]*(;|$)/);
      expect(answer.policy).not.toMatch(/script-src[^;]*'unsafe-inline'/);
    }
  });

  it("does not run an inline script added at run time", async () => {
    const outcome = await driver.execute<{ ran: boolean; blocked: string[] }>(
      "window.__blocked = [];" +
        "document.addEventListener('securitypolicyviolation'," +
        "  (e) => window.__blocked.push(e.effectiveDirective));" +
        "const script = document.createElement('script');" +
        "script.textContent = 'window.__injectedRan = true;';" +
        "document.head.appendChild(script);" +
        "return new Promise((done) => setTimeout(() =>" +
        "  done({ ran: window.__injectedRan === true, blocked: window.__blocked }), 300));",
    );
    expect(outcome.ran).toBe(false);
    expect(outcome.blocked.some((d) => d.startsWith("script-src"))).toBe(true);
  });
});
