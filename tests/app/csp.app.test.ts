// The document's policy as WebKitGTK enforces it: in a test program on the
// real backend (a document with listed and unlisted inline scripts) and in the
// real window (the built document, fallbacks, a script added at run time and
// the phrase-table reader's worker).
import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { buildWorkbook, rowCells } from "../fixtures/workbook";
import { launch, makeHome, REPO } from "./harness";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);
const SCHEME_HOST = resolve(REPO, process.env.BUILD ?? "build-test", "quillett_scheme_host");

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

  it("reads a phrase table in a worker loaded from the page's own assets", async () => {
    const header = ["标题", "沟通阶段", "具体场景", "核心动作", "英文即时消息", "中文对照"];
    const workbook = buildWorkbook({
      sheets: [
        {
          name: "话术库",
          cells: [
            ...rowCells(1, header),
            ...rowCells(2, ["t", "跟进", "回访", "问候", "Hi!", "嗨"]),
          ],
        },
      ],
    });
    await driver.waitFor("return !!document.querySelector('input[data-sheet-input]');");
    await driver.execute(
      "const [base64] = arguments;" +
        "window.__workers = []; window.__refused = [];" +
        "document.addEventListener('securitypolicyviolation'," +
        "  (e) => window.__refused.push(e.effectiveDirective));" +
        "const PageWorker = window.Worker;" +
        "window.Worker = class extends PageWorker {" +
        "  constructor(url, options) { super(url, options); window.__workers.push(String(url)); } };" +
        "const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));" +
        "const data = new DataTransfer();" +
        "data.items.add(new File([bytes], '话术.xlsx'));" +
        "const input = document.querySelector('input[data-sheet-input]');" +
        "input.files = data.files;" +
        "input.dispatchEvent(new Event('change', { bubbles: true }));" +
        "return true;",
      [Buffer.from(workbook).toString("base64")],
    );
    const stats = await driver.waitFor<string[]>(
      "const stats = document.querySelectorAll('[role=dialog] .sheet-stat');" +
        "return stats.length > 0 && [...stats].map((stat) => stat.textContent);",
    );
    expect(stats).toEqual(["读取1", "可导入1", "重复0", "错误0"]);
    const seen = await driver.execute<{ workers: string[]; refused: string[] }>(
      "return { workers: window.__workers, refused: window.__refused };",
    );
    expect(seen.workers).toEqual([
      expect.stringMatching(/^quillet:\/\/localhost\/assets\/sheetReader\.worker-[\w-]+\.js$/),
    ]);
    expect(seen.refused).toEqual([]);
    await driver.execute("document.querySelector('[role=dialog] [aria-label=关闭]').click();");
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
