// The AI key through the real shell: saved by the bridge into a private
// keyring, used by the editor's polish against a fake endpoint on 127.0.0.1,
// still there after a restart, and never written under the data folder.
import { spawn, execFile, type ChildProcess } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { launch, makeHome, type AppHome } from "./harness";
import { until } from "./support-app";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);
const KEY = "sk-app-test-5f3a9c";

/** Owner pid of a bus name on the session bus, 0 when nobody owns it. */
async function nameOwner(name: string): Promise<number> {
  try {
    const { stdout } = await run("gdbus", [
      "call",
      "--session",
      "--dest",
      "org.freedesktop.DBus",
      "--object-path",
      "/org/freedesktop/DBus",
      "--method",
      "org.freedesktop.DBus.GetConnectionUnixProcessID",
      name,
    ]);
    return Number(/uint32 (\d+)/.exec(stdout)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** Every file below `dir`, recursively. */
async function filesUnder(dir: string): Promise<string[]> {
  const entries = await readdir(dir, { withFileTypes: true, recursive: true });
  return entries.filter((e) => e.isFile()).map((e) => join(e.parentPath, e.name));
}

async function polishInEditor(driver: WebDriver, text: string): Promise<string> {
  await driver.waitFor("return !!document.querySelector('.content-panel .toolbar button.primary')");
  await driver.execute(
    "document.querySelector('.content-panel .toolbar button.primary').click(); return true;",
  );
  await driver.waitFor("return !!document.querySelector('.inline-editor textarea')");
  await driver.execute(
    "const area = [...document.querySelectorAll('.inline-editor label')]" +
      "  .find((l) => l.textContent.startsWith('话术内容')).querySelector('textarea');" +
      "const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;" +
      "set.call(area, arguments[0]);" +
      "area.dispatchEvent(new Event('input', { bubbles: true }));" +
      "return true;",
    [text],
  );
  await driver.waitFor(
    "const b = [...document.querySelectorAll('.inline-editor button')]" +
      "  .find((b) => b.textContent === 'AI 润色'); if (b && !b.disabled) { b.click(); return true; }",
  );
  return driver.waitFor<string>(
    "const notice = document.querySelector('.editor-ai-notice');" +
      "if (!notice || notice.textContent === '') return null;" +
      "const area = [...document.querySelectorAll('.inline-editor label')]" +
      "  .find((l) => l.textContent.startsWith('话术内容')).querySelector('textarea');" +
      "return notice.textContent + ' | ' + area.value;",
  );
}

describe("AI polish through the shell", () => {
  let home: AppHome;
  let keyring: ChildProcess | undefined;
  let server: Server;
  let base = "";
  const seen: { authorization: string; path: string }[] = [];

  beforeAll(async () => {
    home = await makeHome();
    keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
      env: home.env,
      stdio: ["pipe", "ignore", "ignore"],
    });
    keyring.stdin!.end("test");
    const pid = keyring.pid!;
    await until("the test keyring on the session bus", async () => {
      const owner = await nameOwner("org.freedesktop.secrets");
      if (owner !== 0 && owner !== pid) throw new Error(`another Secret Service (${owner})`);
      return owner === pid;
    });

    server = createServer((req, res) => {
      const chunks: Buffer[] = [];
      req.on("data", (chunk: Buffer) => chunks.push(chunk));
      req.on("end", () => {
        seen.push({ authorization: req.headers.authorization ?? "", path: req.url ?? "" });
        const body = JSON.parse(Buffer.concat(chunks).toString("utf8")) as {
          messages: { content: string }[];
        };
        res.writeHead(200, { "content-type": "application/json" });
        res.end(
          JSON.stringify({
            choices: [{ message: { content: `“润色好了：${body.messages[1]!.content}”` } }],
          }),
        );
      });
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
  });

  afterAll(async () => {
    keyring?.kill("SIGTERM");
    await new Promise<void>((resolve) => (server ? server.close(() => resolve()) : resolve()));
  });

  it("saves the key to the keyring and polishes with it, before and after a restart", async () => {
    const first = await launch(home);
    try {
      await first.waitFor("return document.readyState === 'complete'");
      const status = await first.execute(
        "return quilletDesktop.aiSave({ baseUrl: arguments[0], key: arguments[1] });",
        [base, KEY],
      );
      expect(status).toEqual({ hasKey: true, origin: new URL(base).origin });
      await first.execute(
        "localStorage.setItem('quillet.ai-settings.v1', JSON.stringify({ baseUrl: arguments[0]," +
          " model: 'fake', polishPrompt: 'polish it', organizePrompt: 'organize it' }));" +
          "return true;",
        [base],
      );
      expect(await polishInEditor(first, "Hello there")).toBe("已润色 | 润色好了：Hello there");
    } finally {
      await first.quit();
    }

    const second = await launch(home);
    try {
      await second.waitFor("return document.readyState === 'complete'");
      expect(await second.execute("return quilletDesktop.aiStatus();")).toEqual({
        hasKey: true,
        origin: new URL(base).origin,
      });
      expect(await polishInEditor(second, "Again")).toBe("已润色 | 润色好了：Again");
    } finally {
      await second.quit();
    }

    expect(seen.map((s) => s.path)).toEqual(["/v1/chat/completions", "/v1/chat/completions"]);
    expect(seen.every((s) => s.authorization === `Bearer ${KEY}`)).toBe(true);
    expect(await readFile(join(home.dataDir, "ai-key.json"), "utf8")).toBe(
      JSON.stringify({ origin: new URL(base).origin }),
    );
    for (const file of await filesUnder(home.dataDir)) {
      // The engine's helpers may still be tidying up (a database's -shm file goes
      // away after the window): a file that is gone holds nothing.
      const bytes = await readFile(file).catch((error: NodeJS.ErrnoException) => {
        if (error.code === "ENOENT") return Buffer.alloc(0);
        throw error;
      });
      expect(bytes.includes(KEY), file).toBe(false);
    }
  });
});
