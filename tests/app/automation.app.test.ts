// Another program's commands through the real window: the test-only request source of
// quillett_automation_host takes one JSON line per connection on a private socket.
import { readFile, readdir } from "node:fs/promises";
import { createConnection } from "node:net";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { IDENTIFIER, REPO, makeHome, type AppHome } from "./harness";
import { until } from "./support-app";
import { WebDriver } from "./webdriver";

const HOST = resolve(REPO, process.env.BUILD ?? "build-test", "quillett_automation_host");

type Reply = Record<string, unknown>;

function ask(socket: string, line: unknown): Promise<Reply> {
  return new Promise((resolvePromise, reject) => {
    const connection = createConnection(socket);
    let text = "";
    connection.setEncoding("utf8");
    connection.on("connect", () => connection.write(JSON.stringify(line) + "\n"));
    connection.on("data", (chunk: string) => (text += chunk));
    connection.on("error", reject);
    connection.on("end", () => {
      try {
        resolvePromise(JSON.parse(text) as Reply);
      } catch (error) {
        reject(error);
      }
    });
  });
}

const send = (socket: string, command: unknown, timeoutMs = 30_000) =>
  ask(socket, { command, timeoutMs });

async function start(home: AppHome): Promise<WebDriver> {
  const driver = await WebDriver.start(home.env);
  try {
    await driver.newSession({ binary: HOST, args: ["--automation"] });
  } catch (error) {
    await driver.quit();
    throw error;
  }
  return driver;
}

/** Process ids of the host runs with this HOME. */
async function hostsOf(home: AppHome): Promise<number[]> {
  const found: number[] = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const [exe, environ] = await Promise.all([
        readFile(`/proc/${entry}/cmdline`, "utf8"),
        readFile(`/proc/${entry}/environ`, "utf8"),
      ]);
      if (exe.startsWith(HOST) && environ.split("\0").includes(`HOME=${home.root}`)) {
        found.push(Number(entry));
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** Starts the host and waits until its socket takes requests; the session comes later. */
async function startAndConnect(
  home: AppHome,
  socket: string,
): Promise<{ session: Promise<WebDriver> }> {
  const session = start(home);
  session.catch(() => {});
  await until(
    "the request socket",
    () =>
      ask(socket, { probe: "waiting" }).then(
        () => true,
        () => false,
      ),
    60_000,
  );
  return { session };
}

const toastShown = (driver: WebDriver, text: string) =>
  driver.waitFor(
    "return [...document.querySelectorAll('.toast-host .toast-text > span')]" +
      ".some((span) => span.textContent === arguments[0]);",
    15_000,
    [text],
  );

describe("automation through the real window", () => {
  let home: AppHome;
  let socket: string;
  let driver: WebDriver | undefined;
  let number = "";

  beforeAll(async () => {
    home = await makeHome();
    socket = join(home.env.XDG_RUNTIME_DIR!, `${IDENTIFIER}-automation-test`);
  });
  afterAll(async () => {
    await driver?.quit();
  });

  it("answers a request sent while the page is still starting", async () => {
    const { session } = await startAndConnect(home, socket);
    // Sent as early as possible: the source holds it until the page reports readiness.
    const status = await send(socket, { action: "status" }, 60_000);
    driver = await session;
    expect(status).toEqual({
      ok: true,
      action: "status",
      ready: true,
      snippetCount: expect.any(Number),
    });
  });

  it("adds with a toast and refuses a delete without confirmation", async () => {
    const added = await send(socket, { action: "add", title: "From outside", content: "Hi" });
    expect(added).toMatchObject({ ok: true, action: "add", item: { title: "From outside" } });
    number = (added.item as { number: string }).number;
    await toastShown(driver!, "外部任务已新增 " + number);

    expect(await send(socket, { action: "delete", number })).toEqual({
      ok: false,
      error: { code: "CONFIRM_REQUIRED", message: "请确认删除后再执行" },
    });
    await toastShown(driver!, "外部修改失败");
  });

  it("withdraws a request whose time runs out; the late answer harms nothing", async () => {
    // A second listener keeps the page busy when the event arrives, so the answer comes late.
    await driver!.execute(
      "return globalThis.__quilletShell.listen('quillet:automation-command', () => {" +
        "  const end = Date.now() + 3000; while (Date.now() < end) {}" +
        "}).then((stop) => { window.__stopBusy = stop; return true; });",
    );
    expect(await send(socket, { action: "status" }, 200)).toEqual({ timeout: true });
    expect(await ask(socket, { probe: "waiting" })).toEqual({ waiting: 0 });
    await driver!.execute("window.__stopBusy(); return true;");
    expect(await send(socket, { action: "get", number })).toMatchObject({
      ok: true,
      item: { number, content: "Hi" },
    });
  });

  it("keeps the added snippet across a restart", async () => {
    await driver!.quit();
    driver = undefined;
    // The driver leaves the program to end on its own terms: ask it to quit as the
    // desktop would, so it saves and ends through the quit path.
    for (const pid of await hostsOf(home)) process.kill(pid, "SIGTERM");
    await until("the first run to end", async () => (await hostsOf(home)).length === 0, 30_000);
    const { session } = await startAndConnect(home, socket);
    const listed = await send(socket, { action: "list", query: "from outside" }, 60_000);
    driver = await session;
    expect(listed).toMatchObject({ ok: true, items: [{ number, title: "From outside" }] });
  });
});
