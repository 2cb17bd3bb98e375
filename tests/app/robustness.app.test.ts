import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { readdir, readFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { WAIT_MS } from "./deadlines";
import { BINARY, launch, makeHome, type AppHome, type Exit } from "./harness";
import { alive, endInstances, instancesOf, until } from "./support-app";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);

/** Whether process `pid` has its own handler for `signal` installed. */
async function catches(pid: number, signal: number): Promise<boolean> {
  const status = await readFile(`/proc/${pid}/status`, "utf8").catch(() => "");
  const mask = /^SigCgt:\s*([0-9a-f]+)$/m.exec(status)?.[1];
  return mask !== undefined && (BigInt(`0x${mask}`) & (1n << BigInt(signal - 1))) !== 0n;
}

/**
 * Starts the binary directly and sends `signal` the moment it catches it,
 * which is before the single-instance socket is bound, or after `extraMs`.
 */
async function signalledDuringStart(
  signal: NodeJS.Signals,
  number: number,
  extraMs: number,
  env: NodeJS.ProcessEnv,
): Promise<Exit> {
  const started = Date.now();
  const child = spawn(BINARY, ["--hidden"], { env, stdio: "ignore" });
  const ended = new Promise<Exit>((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("the signalled run did not end"));
    }, WAIT_MS);
    child.once("exit", (code, received) => {
      clearTimeout(timer);
      resolve({ code, signal: received, ms: Date.now() - started });
    });
  });
  while (!(await catches(child.pid!, number))) await new Promise((r) => setTimeout(r, 1));
  setTimeout(() => child.kill(signal), extraMs);
  return ended;
}

describe("a quit signal during start-up", () => {
  it.each([
    ["SIGTERM", 15, 0],
    ["SIGINT", 2, 100],
    ["SIGHUP", 1, 300],
  ] as const)(
    "%s %i, %i ms after it is caught, takes the quit path and leaves no socket",
    async (signal, number, extraMs) => {
      const home = await makeHome();
      const exit = await signalledDuringStart(signal, number, extraMs, home.env);
      expect(exit.signal).toBeNull();
      expect(exit.code).toBe(0);
      expect(await readdir(home.env.XDG_RUNTIME_DIR!)).not.toContain("dev.quillett.desktop-sim");
    },
  );
});

describe("page requests the shell must survive", () => {
  let home: AppHome;
  let driver: WebDriver;

  beforeAll(async () => {
    home = await makeHome();
    driver = await launch(home);
    await driver.waitFor("return document.readyState === 'complete'");
  });

  afterAll(async () => {
    await driver?.quit().catch(() => {});
    await endInstances(home);
  });

  const stillAnswers = () =>
    driver.execute<string>("return __quilletShell.invoke('get_window_mode');");

  it.each([
    ["a Blob", "new Blob(['{}'], { type: 'application/json' })"],
    ["a File", "new File([new Uint8Array([1, 2, 3])], 'a.bin')"],
    [
      "a FormData with a file",
      "(() => { const f = new FormData(); f.append('a', new Blob(['x'])); return f; })()",
    ],
  ])("a raw fetch with %s as its body is refused and the process stays up", async (_, body) => {
    const status = await driver.execute<number>(
      `return fetch('ipc://localhost/get_window_mode', { method: 'POST', body: ${body} }).then((r) => r.status, (e) => String(e));`,
    );
    expect(status).toBe(400);
    expect(await stillAnswers()).toBe("full");
  });

  // Page script that wraps fetch, XMLHttpRequest and beacons, puts setters and getters on
  // Object.prototype and patches Function, Reflect, Promise, JSON and Headers, then makes
  // bridge calls (a Blob, a File and a FormData among them, with the page API's own type
  // tests spoofed) and tries every text it saw as the bridge header, with a JSON body first
  // and then with Blob, File and FormData bodies. Every patch is undone before it returns.
  const HOSTILE_PAGE = `
    const seen = new Set();
    const realApply = Reflect.apply;
    const realKeys = Object.keys;
    const note = (value, depth = 0) => {
      if (typeof value === "string") {
        if (value.length <= 200) seen.add(value);
      } else if (value && typeof value === "object" && depth < 2) {
        try {
          if (value instanceof Headers) value.forEach((v, k) => { seen.add(v); seen.add(k); });
          else for (const key of realKeys(value)) note(value[key], depth + 1);
        } catch {}
      }
    };
    const undo = [];
    const patch = (target, key, descriptor) => {
      const before = Object.getOwnPropertyDescriptor(target, key);
      Object.defineProperty(target, key, { configurable: true, ...descriptor });
      undo.push(() => {
        if (before) Object.defineProperty(target, key, before);
        else delete target[key];
      });
    };
    const wrap = (target, key) => {
      const real = target[key];
      patch(target, key, {
        writable: true,
        value: function (...args) {
          note(this);
          for (const arg of args) note(arg);
          return realApply(real, this, args);
        },
      });
    };
    const realFetch = window.fetch;
    wrap(window, "fetch");
    wrap(XMLHttpRequest.prototype, "setRequestHeader");
    wrap(XMLHttpRequest.prototype, "send");
    wrap(navigator, "sendBeacon");
    for (const key of ["call", "apply", "bind"]) wrap(Function.prototype, key);
    wrap(Reflect, "apply");
    wrap(Promise.prototype, "then");
    for (const key of ["stringify", "parse"]) wrap(JSON, key);
    for (const key of ["keys", "create", "assign"]) wrap(Object, key);
    for (const key of ["append", "set", "get"]) wrap(Headers.prototype, key);
    for (const key of ["X-Quillett-Bridge", "x-quillett-bridge", "Content-Type", "headers", "body", "method"]) {
      patch(Object.prototype, key, {
        set(value) {
          note(value);
          Object.defineProperty(this, key, { value, writable: true, enumerable: true, configurable: true });
        },
      });
    }
    for (const key of ["signal", "mode", "credentials", "cache", "redirect", "referrer", "integrity", "keepalive", "window", "priority", "duplex"]) {
      patch(Object.prototype, key, { get() { note(this); } });
    }
    // The page API's type tests, spoofed: everything claims to be bytes, nothing a Blob.
    patch(ArrayBuffer, "isView", { writable: true, value: () => true });
    patch(ArrayBuffer, Symbol.hasInstance, { value: () => true });
    patch(Blob, Symbol.hasInstance, { value: () => false });
    patch(FormData, Symbol.hasInstance, { value: () => false });
    const settle = (promise) => Promise.resolve(promise).then((v) => ["ok", String(v)], (e) => ["error", String(e)]);
    const bodies = () => [
      new Blob(["{}"], { type: "application/json" }),
      new File([new Uint8Array([1, 2, 3])], "a.bin"),
      (() => { const f = new FormData(); f.append("a", new Blob(["x"])); return f; })(),
    ];
    return (async () => {
      const calls = [];
      try {
        // The patches see what passes through them: a header the page sets itself.
        await window.fetch("/index.html", { headers: { "X-Probe": "probe-value" } });
        calls.push(await settle(__quilletShell.invoke("get_window_mode", {}, { headers: { "x-a": "b" } })));
        calls.push(await settle(quilletDesktop.getBuildTime()));
        calls.push(await settle(quilletDesktop.backupList()));
        calls.push(await settle(quilletDesktop.compressImage(new Uint8Array(0), "key")));
        for (const body of bodies()) {
          calls.push(await settle(__quilletShell.invoke("get_window_mode", body)));
          calls.push(await settle(quilletDesktop.backupSave("x", body)));
          calls.push(await settle(quilletDesktop.copyImage(body)));
        }
      } finally {
        while (undo.length) undo.pop()();
      }
      const url = "ipc://localhost/get_window_mode";
      const opened = [];
      // Texts a header can carry at all.
      const candidates = [...seen].filter((text) => /^[\x21-\x7e]+$/.test(text));
      for (const candidate of candidates) {
        const status = await realFetch(url, { method: "POST", headers: { "X-Quillett-Bridge": candidate }, body: "{}" })
          .then((r) => r.status, () => 0);
        if (status !== 400) opened.push([candidate, status]);
      }
      for (const candidate of [...candidates, "none"]) {
        for (const body of bodies()) {
          await realFetch(url, { method: "POST", headers: { "X-Quillett-Bridge": candidate }, body }).catch(() => {});
          await new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.onloadend = resolve;
            request.open("POST", url);
            request.setRequestHeader("X-Quillett-Bridge", candidate);
            request.send(body);
          });
          try {
            navigator.sendBeacon(url, body);
          } catch {}
        }
      }
      return { probed: seen.has("probe-value"), opened, calls };
    })();
  `;

  it("a page that patches every built-in it can learns nothing that opens the shell, and its Blob, File and FormData bodies leave it up", async () => {
    const outcome = await driver.execute<{
      probed: boolean;
      opened: [string, number][];
      calls: [string, string][];
    }>(HOSTILE_PAGE);
    expect(outcome.probed).toBe(true);
    expect(outcome.opened).toEqual([]);
    // The calls made under the patches still reached the shell and came back.
    expect(outcome.calls[0]).toEqual(["ok", "full"]);
    expect(outcome.calls.length).toBe(13);
    expect(await stillAnswers()).toBe("full");
  });

  const documentBack = () =>
    driver.waitFor<boolean>(
      "return location.href === 'quillet://localhost/index.html' &&" +
        " document.readyState === 'complete' && typeof quilletDesktop === 'object';",
      WAIT_MS,
    );

  it("brings its own document back when the top frame is sent to about:blank", async () => {
    await driver.execute("setTimeout(() => { location.href = 'about:blank'; }, 0);");
    expect(await documentBack()).toBe(true);
    expect(await stillAnswers()).toBe("full");
  });

  it("sends a Blob argument of the page API as its bytes", async () => {
    const reply = await driver.execute<string>(
      "return __quilletShell.invoke('plugin:clipboard|write_image', new Blob([new Uint8Array([1, 2, 3])]))" +
        ".then(() => 'resolved', (e) => String(e));",
    );
    // Three bytes are no picture: the clipboard says so, which means they arrived as bytes.
    expect(reply).not.toBe("resolved");
    expect(reply).not.toMatch(/expected|JSON/);
    expect(await stillAnswers()).toBe("full");
  });
  // Last: the driver cannot follow the page into a new web process.
  it("loads its document again when the web process crashes", async () => {
    const [pid] = await instancesOf(home);
    const { stdout } = await run("pgrep", ["-P", String(pid), "-f", "WebKitWebProcess"]);
    const web = Number(stdout.trim().split("\n")[0]);
    expect(web).toBeGreaterThan(0);
    process.kill(web, "SIGKILL");
    await until("a new web process", async () => {
      const { stdout: now } = await run("pgrep", [
        "-P",
        String(pid),
        "-f",
        "WebKitWebProcess",
      ]).catch(() => ({ stdout: "" }));
      const found = Number(now.trim().split("\n")[0]);
      return found > 0 && found !== web ? found : null;
    });
    // The driver's session ends with the old web process; the new one is only made by a
    // load, and the process that owns the window runs on.
    expect(alive(pid!)).toBe(true);
  });
});
