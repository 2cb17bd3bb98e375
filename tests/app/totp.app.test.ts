// One-time codes in WebKitGTK itself: its Web Crypto HMAC gives the published test codes, and a
// QR picture chosen with the panel's file button is read by its canvas and bitmap decoding.
// The test page runs in WebKitGTK's MiniBrowser over the browser tests' page server.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import QRCode from "qrcode";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { RFC6238_LINKS, RFC6238_TABLE } from "../fixtures/totp-vectors";
import { makeHome } from "./harness";
import { EngineSession } from "./support-engine";
import { miniBrowserPath, servePages, type PageServer } from "./support-engine-screens";

const LINK = "otpauth://totp/ACME:alice?secret=JBSWY3DPEHPK3PXP&issuer=Acme";

describe("one-time codes in WebKitGTK", () => {
  let server: PageServer;
  let session: EngineSession;
  let folder: string;

  beforeAll(async () => {
    folder = await mkdtemp(join(tmpdir(), "quillett-totp-"));
    server = await servePages();
    session = await EngineSession.open((await makeHome()).env, miniBrowserPath());
    await session.navigate(`${server.origin}/__pages/totp/?adding`);
    await session.waitFor(
      "the add form",
      "return !!document.querySelector('.totp-form textarea');",
    );
  });

  afterAll(async () => {
    await session?.close();
    await server?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it("computes the RFC 6238 codes with the engine's HMAC", async () => {
    const codes = await session.execute<string[][]>(
      "const [links, times] = arguments;" +
        "const { parseTotpInput, totpCode } = window.totpPage;" +
        "return Promise.all(times.map((t) => Promise.all(" +
        "  links.map((link) => totpCode(parseTotpInput(link, ''), t * 1000)))));",
      [RFC6238_LINKS, RFC6238_TABLE.map(([seconds]) => seconds)],
    );
    expect(codes).toEqual(RFC6238_TABLE.map(([, ...expected]) => expected));
  });

  it("fills the link from a QR picture chosen with the file button", async () => {
    const picture = join(folder, "code.png");
    await writeFile(picture, await QRCode.toBuffer(LINK));
    await session.type(await session.element(".totp-form input[type=file]"), picture);
    const value = await session.waitFor<string>(
      "the link in the secret field",
      "const field = document.querySelector('.totp-form textarea');" +
        "const error = document.querySelector('.totp-error');" +
        "return field.value || (error && 'error: ' + error.textContent) || null;",
    );
    expect(value).toBe(LINK);
  });
});
