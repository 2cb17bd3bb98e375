// The bridge script in the real window: commands, raw bodies, events and
// subscriptions, and the browser behaviours it quiets.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeHome, type AppHome } from "./harness";
import { endInstances, startApp, until, windowOf, type AppRun } from "./support-app";

const run = promisify(execFile);

// 1×1 PNG.
const PNG_BASE64 =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

describe("the bridge in the real window", () => {
  let home: AppHome;
  let app: AppRun;

  beforeAll(async () => {
    home = await makeHome();
    app = await startApp(home);
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("round-trips a JSON command and turns a refusal into an Error", async () => {
    expect(await app.driver.execute("return quilletDesktop.getLaunchAtLogin();")).toBe(false);
    const refused = await app.driver.execute<[boolean, string]>(
      "return __quilletShell.invoke('no_such_command').then(() => [false, 'resolved']," +
        " (e) => [typeof e === 'string', String(e)]);",
    );
    expect(refused[0]).toBe(true);
    expect(refused[1].length).toBeGreaterThan(0);
  });

  it("carries a raw PNG body with a header to the clipboard", async () => {
    await app.driver.execute(
      "const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));" +
        "return __quilletShell.invoke('plugin:clipboard|write_image', bytes," +
        " { headers: { 'x-test': 'yes' } }).then(() => true);",
      [PNG_BASE64],
    );
    const targets = await until("a picture on the clipboard", async () => {
      const { stdout } = await run("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"], {
        timeout: 5_000,
      });
      return stdout.includes("image/png") ? stdout : null;
    });
    expect(targets).toContain("image/png");
  });

  it("delivers the shell's window-mode event to a subscriber, never to one that left early", async () => {
    await app.driver.execute(
      "window.__modes = []; window.__early = [];" +
        "const early = quilletDesktop.onWindowMode((m) => window.__early.push(m));" +
        "early();" +
        "quilletDesktop.onWindowMode((m) => window.__modes.push(m));" +
        "return true;",
    );
    // The first query answers "full"; then the shell's event after the switch.
    await app.driver.waitFor("return window.__modes.includes('full');");
    await app.driver.execute("quilletDesktop.setWindowMode('mini'); return true;");
    await app.driver.waitFor("return window.__modes.includes('mini');");
    await app.driver.execute("quilletDesktop.setWindowMode('FULL'); return true;");
    await app.driver.waitFor(
      "return window.__modes.lastIndexOf('full') > window.__modes.indexOf('mini');",
    );
    expect(await app.driver.execute("return window.__early;")).toEqual([]);
  });

  it("blocks the browser's keys and context menu outside text fields only", async () => {
    const outcome = await app.driver.execute<Record<string, boolean>>(
      "const keys = { F5: {key: 'F5'}, F12: {key: 'F12'}," +
        " 'Ctrl+Shift+R': {key: 'R', ctrlKey: true, shiftKey: true}," +
        " 'Meta+P': {key: 'p', metaKey: true}," +
        " 'Ctrl+Alt+S': {key: 's', ctrlKey: true, altKey: true}," +
        " 'Ctrl+Shift+S': {key: 'S', ctrlKey: true, shiftKey: true} };" +
        "const input = document.createElement('input');" +
        "const plain = document.createElement('div');" +
        "const notEditable = document.createElement('div');" +
        "notEditable.setAttribute('contenteditable', 'false');" +
        "document.body.append(input, plain, notEditable);" +
        "const result = {};" +
        "for (const [name, init] of Object.entries(keys)) {" +
        "  result[name] = !input.dispatchEvent(new KeyboardEvent('keydown'," +
        "    { ...init, bubbles: true, cancelable: true }));" +
        "}" +
        "const menu = (el) => !el.dispatchEvent(new MouseEvent('contextmenu'," +
        "  { bubbles: true, cancelable: true, button: 2 }));" +
        "result['menu on input'] = menu(input);" +
        "result['menu on a plain element'] = menu(plain);" +
        "result['menu on contenteditable=false'] = menu(notEditable);" +
        "input.remove(); plain.remove(); notEditable.remove();" +
        "return result;",
    );
    expect(outcome).toEqual({
      F5: true,
      F12: true,
      "Ctrl+Shift+R": true,
      "Meta+P": true,
      "Ctrl+Alt+S": false,
      "Ctrl+Shift+S": false,
      "menu on input": false,
      "menu on a plain element": true,
      "menu on contenteditable=false": true,
    });
  });

  it("answers an empty site icon for an address host and refuses a host that is not text", async () => {
    const outcome = await app.driver.execute<[string, string]>(
      "return Promise.all([" +
        " quilletDesktop.fetchSiteIcon('127.0.0.1')," +
        " quilletDesktop.fetchSiteIcon(2130706433).then(() => 'resolved', (e) => e.message)," +
        "]);",
    );
    expect(outcome[0]).toBe("");
    expect(outcome[1]).toMatch(/^invalid args `host` for command `fetch_site_icon`: /);
  });

  it("carries a picture's raw bytes and its key header to the compression command", async () => {
    // Both refusals come before any network step, so nothing leaves the machine.
    const cases: [bytes: number, key: string, reason: string][] = [
      [10_485_761, "k", "input"],
      [10_485_760, " \t ", "key"],
      [64, "", "key"],
    ];
    const replies = await app.driver.execute<unknown[]>(
      "return Promise.all(arguments[0].map(([size, key]) => {" +
        "  const bytes = new Uint8Array(size);" +
        "  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);" +
        "  return quilletDesktop.compressImage(bytes, key);" +
        "}));",
      [cases.map(([bytes, key]) => [bytes, key])],
    );
    expect(replies).toEqual(cases.map(([, , reason]) => ({ ok: false, reason })));
  });

  it("marks the page idle when the window loses focus", async () => {
    const logo = execFile("xlogo", ["-name", "quillett-test-logo"], { env: home.env });
    try {
      const { stdout } = await until("the other window", async () => {
        try {
          return await run("xdotool", [
            "search",
            "--onlyvisible",
            "--classname",
            "quillett-test-logo",
          ]);
        } catch {
          return null;
        }
      });
      // Awake while focused first, so the mark below comes from the blur.
      const own = await until("the main window", () => windowOf(app.pid));
      await run("xdotool", ["windowactivate", own]).catch(() => undefined);
      await app.driver.waitFor(
        "return !document.documentElement.classList.contains('quillet-idle');",
      );
      await run("xdotool", ["windowactivate", stdout.trim().split("\n")[0]]).catch(() => undefined);
      await app.driver.waitFor(
        "return document.documentElement.classList.contains('quillet-idle');",
      );
    } finally {
      logo.kill();
    }
  });
});
