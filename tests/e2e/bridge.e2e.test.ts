// The desktop bridge script in a real browser, over a stand-in for the shell's
// page API object that records every call and lets the test emit events.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { nextFrames, useBrowser, type Page } from "./harness";

const bridgeSource = readFileSync(
  resolve(import.meta.dirname, "../../src/main/bridge.js"),
  "utf8",
).replaceAll("__PLATFORM__", "win32");

interface Call {
  cmd: string;
  args: unknown;
  headers?: Record<string, string>;
}

// Runs before the bridge: a shell API whose invoke answers from a reply table.
function installShellStandIn() {
  type Handler = (e: { event: string; payload: unknown }) => void;
  const calls: { cmd: string; args: unknown; headers?: Record<string, string> }[] = [];
  const listeners = new Map<number, { event: string; handler: Handler }>();
  let nextId = 1;
  let listenDelay = 0;
  const replies: Record<string, { ok: boolean; value: unknown }> = {
    get_window_mode: { ok: true, value: "mini" },
    compress_image: { ok: false, value: "input" },
  };
  const record = (cmd: string, args: unknown, headers?: Record<string, string>) => {
    const shown =
      args instanceof Uint8Array || args instanceof ArrayBuffer
        ? { bytes: new Uint8Array(args as ArrayBuffer).length }
        : args;
    calls.push({ cmd, args: shown, headers });
  };
  const shell = {
    invoke(cmd: string, args?: unknown, options?: { headers?: Record<string, string> }) {
      record(cmd, args, options?.headers);
      const reply = replies[cmd];
      if (!reply) return Promise.resolve(null);
      return reply.ok ? Promise.resolve(reply.value) : Promise.reject(reply.value);
    },
    listen(event: string, handler: Handler) {
      const id = nextId++;
      record("plugin:event|listen", { event });
      return new Promise<() => void>((done) =>
        setTimeout(() => {
          listeners.set(id, { event, handler });
          done(() => {
            record("plugin:event|unlisten", { event, id });
            listeners.delete(id);
          });
        }, listenDelay),
      );
    },
    __dispatch(event: string, payload: unknown) {
      for (const { event: name, handler } of [...listeners.values()]) {
        if (name === event) handler({ event, payload });
      }
    },
  };
  Object.assign(globalThis, {
    __quilletShell: shell,
    __test: {
      calls,
      replies,
      listenerCount: () => listeners.size,
      setListenDelay: (ms: number) => {
        listenDelay = ms;
      },
    },
  });
}

async function calls(page: Page): Promise<Call[]> {
  return page.evaluate(() => (globalThis as unknown as { __test: { calls: Call[] } }).__test.calls);
}

async function commandsCalled(page: Page): Promise<string[]> {
  return (await calls(page)).map((c) => c.cmd);
}

describe("desktop bridge script", () => {
  const e2e = useBrowser();
  const open = () =>
    e2e.openTestPage("bridge", { initScript: [installShellStandIn, { content: bridgeSource }] });

  it("defines the bridge with its members and marks the root", async () => {
    const { page, errors } = await open();
    const members = await page.evaluate(() => Object.keys(globalThis.quilletDesktop ?? {}));
    // Which members there are is page/bridge/desktop.test.ts's to check against QuilletDesktop.
    expect(members[0]).toBe("platform");
    expect(members).toContain("onDownloadEnd");
    expect(await page.evaluate(() => globalThis.quilletDesktop?.platform)).toBe("win32");
    const classes = await page.evaluate(() => [...document.documentElement.classList]);
    expect(classes).toEqual(expect.arrayContaining(["desktop-app", "platform-win32"]));
    await expect.poll(() => commandsCalled(page)).toContain("page_ready");
    expect(errors).toEqual([]);
  });

  it("maps arguments, converts errors and never rejects compressImage", async () => {
    const { page } = await open();
    const result = await page.evaluate(async () => {
      const d = globalThis.quilletDesktop as Required<
        NonNullable<typeof globalThis.quilletDesktop>
      >;
      d.setWindowMode("MINI");
      d.setWindowMode("mini");
      await d.setLaunchAtLogin("yes" as unknown as boolean);
      await d.setLaunchAtLogin(0 as unknown as boolean);
      await d.backupSave("quillet-auto-2026-12-15.json", new Uint8Array([1, 2, 3]));
      const compressed = await d.compressImage(new Uint8Array(), "k");
      const test = (globalThis as unknown as { __test: { replies: Record<string, unknown> } })
        .__test;
      test.replies.backup_list = { ok: false, value: "磁盘已满" };
      const failure = await d.backupList().then(
        () => null,
        (e: unknown) => (e instanceof Error ? e.message : "not an Error"),
      );
      // The mirror: no file reads as null, a file as its bytes, a full disk as its word.
      const noMirror = await d.mirrorRead();
      test.replies.mirror_read = { ok: true, value: new Uint8Array([7, 8]).buffer };
      const mirror = [...((await d.mirrorRead()) ?? [])];
      test.replies.mirror_read_head = { ok: true, value: { head: "{", recordsDigest: "d" } };
      const head = await d.mirrorReadHead();
      test.replies.mirror_save = { ok: false, value: "no-space" };
      const full = await d.mirrorSave(new Uint8Array([1])).then(
        () => null,
        (e: unknown) => (e instanceof Error ? e.message : "not an Error"),
      );
      test.replies.data_free_space = { ok: true, value: { bytes: 4096 } };
      const free = await d.dataFreeSpace();
      return { compressed, failure, noMirror, mirror, head, full, free };
    });
    expect(result.noMirror).toBeNull();
    expect(result.mirror).toEqual([7, 8]);
    expect(result.head).toEqual({ head: "{", recordsDigest: "d" });
    expect(result.full).toBe("no-space");
    expect(result.free).toBe(4096);
    expect(result.compressed).toEqual({ ok: false, reason: "input" });
    expect(result.failure).toBe("磁盘已满");
    const sent = await calls(page);
    const modes = sent.filter((c) => c.cmd === "set_window_mode").map((c) => c.args);
    expect(modes).toEqual([{ mode: "full" }, { mode: "mini" }]);
    const logins = sent.filter((c) => c.cmd === "set_launch_at_login").map((c) => c.args);
    expect(logins).toEqual([{ enabled: true }, { enabled: false }]);
    expect(sent.find((c) => c.cmd === "backup_save")).toEqual({
      cmd: "backup_save",
      args: { bytes: 3 },
      headers: { "x-backup-name": "quillet-auto-2026-12-15.json" },
    });
  });

  it("logs the error of a fire-and-forget call, and nothing for one that succeeds", async () => {
    const { page, errors } = await open();
    await expect.poll(() => commandsCalled(page)).toContain("page_ready");
    await page.evaluate(async () => {
      const d = globalThis.quilletDesktop as Required<
        NonNullable<typeof globalThis.quilletDesktop>
      >;
      const test = (globalThis as unknown as { __test: { replies: Record<string, unknown> } })
        .__test;
      test.replies.set_close_behavior = {
        ok: false,
        value: "invalid args `behavior` for command `set_close_behavior`: missing required key",
      };
      d.setCloseBehavior("quit");
      d.setTheme("dark");
      await new Promise((done) => setTimeout(done, 0));
    });
    expect(errors).toEqual([
      "set_close_behavior: invalid args `behavior` for command `set_close_behavior`: missing required key",
    ]);
  });

  it("subscriptions: events reach callbacks, an early unsubscribe still removes the listener", async () => {
    const { page } = await open();
    const seen = await page.evaluate(async () => {
      const d = globalThis.quilletDesktop as Required<
        NonNullable<typeof globalThis.quilletDesktop>
      >;
      const test = (
        globalThis as unknown as {
          __test: { setListenDelay(ms: number): void; listenerCount(): number };
        }
      ).__test;
      const shell = (
        globalThis as unknown as { __quilletShell: { __dispatch(e: string, p: unknown): void } }
      ).__quilletShell;
      const got: string[] = [];
      test.setListenDelay(50);
      const stopEarly = d.onWindowMode((mode) => got.push("early:" + mode));
      stopEarly();
      const stop = d.onWindowMode((mode) => got.push("kept:" + mode));
      d.onFlushRequest(() => got.push("flush"));
      await new Promise((r) => setTimeout(r, 120));
      shell.__dispatch("quillet:window-mode", "MINI");
      shell.__dispatch("quillet:flush", null);
      stop();
      shell.__dispatch("quillet:window-mode", "mini");
      return { got, listeners: test.listenerCount() };
    });
    // The first query answers "mini"; a payload other than "mini" reads as "full".
    expect(seen.got).toEqual(["kept:mini", "kept:full", "flush"]);
    expect(seen.listeners).toBe(1); // only the flush subscription is left
  });

  it("reports automation readiness only once the command listener is in place", async () => {
    const { page } = await open();
    const seen = await page.evaluate(async () => {
      const d = globalThis.quilletDesktop as Required<
        NonNullable<typeof globalThis.quilletDesktop>
      >;
      const test = (globalThis as unknown as { __test: { setListenDelay(ms: number): void } })
        .__test;
      const shell = (
        globalThis as unknown as {
          __quilletShell: {
            invoke(cmd: string, args?: unknown): Promise<unknown>;
            __dispatch(e: string, p: unknown): void;
          };
        }
      ).__quilletShell;
      // A source sends the moment the flag turns true.
      const invoke = shell.invoke.bind(shell);
      shell.invoke = (cmd: string, args?: unknown) => {
        if (cmd === "automation_ready") {
          shell.__dispatch("quillet:automation-command", { requestId: "1", command: {} });
        }
        return invoke(cmd, args);
      };
      const got: unknown[] = [];
      test.setListenDelay(80);
      d.onAutomationCommand((request) => got.push(request));
      d.automationReady();
      await new Promise((r) => setTimeout(r, 200));
      return got;
    });
    expect(seen).toEqual([{ requestId: "1", command: {} }]);
    expect((await commandsCalled(page)).filter((c) => c === "automation_ready")).toHaveLength(1);
  });

  it("blocks the browser's own keys but lets the page see them", async () => {
    const { page } = await open();
    const blocked = await page.evaluate(() => {
      const press = (key: string, mods: Partial<KeyboardEventInit> = {}) => {
        const event = new KeyboardEvent("keydown", {
          key,
          cancelable: true,
          bubbles: true,
          ...mods,
        });
        document.getElementById("field")!.dispatchEvent(event);
        return event.defaultPrevented;
      };
      return {
        f5: press("F5"),
        f12: press("F12"),
        ctrlShiftR: press("R", { ctrlKey: true, shiftKey: true }),
        metaP: press("p", { metaKey: true }),
        ctrlAltS: press("s", { ctrlKey: true, altKey: true }),
        ctrlShiftS: press("S", { ctrlKey: true, shiftKey: true }),
        plainA: press("a"),
      };
    });
    expect(blocked).toEqual({
      f5: true,
      f12: true,
      ctrlShiftR: true,
      metaP: true,
      ctrlAltS: false,
      ctrlShiftS: false,
      plainA: false,
    });
  });

  it("keeps the context menu for text fields only", async () => {
    const { page } = await open();
    const prevented = await page.evaluate(() => {
      const menu = (id: string) => {
        const event = new MouseEvent("contextmenu", { cancelable: true, bubbles: true });
        document.getElementById(id)!.dispatchEvent(event);
        return event.defaultPrevented;
      };
      return ["field", "area", "editable", "not-editable", "row"].map(menu);
    });
    expect(prevented).toEqual([false, false, false, true, true]);
  });

  it("drags by the title band, not from its controls or a double-click's second press", async () => {
    const { page } = await open();
    await page.mouse.move(0, 0);
    const text = await page.locator("#band-text").boundingBox();
    await page.mouse.click(text!.x + 2, text!.y + 2);
    await page.locator("#band-button").click();
    await page.locator("#band-text").dblclick();
    const drags = (await commandsCalled(page)).filter((c) => c === "plugin:window|start_dragging");
    // One for the click, one for the double-click's first press; none for the button.
    expect(drags).toHaveLength(2);
  });

  it("marks the page idle on blur and wakes it on input", async () => {
    const { page } = await open();
    const idle = () =>
      page.evaluate(() => document.documentElement.classList.contains("quillet-idle"));
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    expect(await idle()).toBe(true);
    await page.bringToFront();
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await nextFrames(page);
    // A headless page may not report focus; wake() then rests again, which is right.
    const focused = await page.evaluate(() => document.hasFocus());
    expect(await idle()).toBe(!focused);
  });
});
