// The company library and the update check in the real program, against one server on
// 127.0.0.1: the feed announces a newer version whose download page reaches a stand-in
// default handler, while a library address on the same loopback server is refused before
// any request, and the library export lands in the Downloads folder and says so, or says
// that it could not be written.
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { mkdir, readdir, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sampleItems } from "../fixtures/sample-items";
import { makeHome, type AppHome } from "./harness";
import { endInstances, until } from "./support-app";
import { seedVault, startEngineApp, type EngineApp } from "./support-engine";
import { installStandInHandler } from "./support-opener";

const DOWNLOAD_PAGE = "https://updates.example/quillett/download";

interface Seen {
  path: string;
  headers: IncomingHttpHeaders;
}

/** Answers the feed and a valid library; notes every request it gets. */
async function startLoopbackServer(): Promise<{ server: Server; origin: string; seen: Seen[] }> {
  const seen: Seen[] = [];
  const server = createServer((req, res) => {
    seen.push({ path: req.url ?? "", headers: req.headers });
    if (req.url === "/feed.json") {
      res.writeHead(200, { "content-type": "application/json" });
      res.end(JSON.stringify({ version: "v99.0.0", url: DOWNLOAD_PAGE, notes: ["更快的搜索"] }));
      return;
    }
    res.writeHead(200, { "content-type": "application/json" });
    res.end(JSON.stringify([{ id: "co-1", label: "公司话术", secret: "From the company." }]));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return { server, origin: `http://127.0.0.1:${port}`, seen };
}

describe("company library and updates in the program", () => {
  let home: AppHome;
  let app: EngineApp;
  let loopback: Awaited<ReturnType<typeof startLoopbackServer>>;
  let opened: string;
  let libraryAddress: string;

  const session = () => app.session;
  const libraryRequests = () => loopback.seen.filter((request) => request.path !== "/feed.json");
  const openSharedSection = async () => {
    if (!(await session().execute<boolean>("return !!document.querySelector('.settings-dialog');")))
      await session().click(await session().button("设置", ".sidebar"));
    const tab = await session().elementBy(
      "the data tab",
      "return [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === '数据') || null;",
    );
    await session().click(tab);
    await session().element("#shared-library-url");
  };

  beforeAll(async () => {
    loopback = await startLoopbackServer();
    libraryAddress = `${loopback.origin}/library.json`;
    home = await makeHome();
    for (const name of Object.keys(home.env)) {
      if (/^(http|https|all|no)_proxy$/i.test(name)) delete home.env[name];
    }
    home.env.QUILLET_UPDATE_URL = `${loopback.origin}/feed.json`;
    await mkdir(home.env.XDG_CONFIG_HOME!, { recursive: true });
    await writeFile(
      join(home.env.XDG_CONFIG_HOME!, "user-dirs.dirs"),
      'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n',
    );
    opened = await installStandInHandler(home, "x-scheme-handler/https");
    app = await startEngineApp(home);
    // A stored loopback address: the automatic sync after the reload is refused as well.
    await session().execute("localStorage.setItem('quillet.shared-library-url', arguments[0]);", [
      libraryAddress,
    ]);
    await seedVault(session(), sampleItems);
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    await new Promise<void>((done) => loopback?.server.close(() => done()));
  });

  it("announces the feed's newer version and hands its download page to the default handler", async () => {
    const title = await session().waitFor<string>(
      "the update banner",
      "return document.querySelector('.update-banner strong')?.textContent || null;",
    );
    expect(title).toBe("有新版本 99.0.0");
    const feed = loopback.seen.find((request) => request.path === "/feed.json");
    expect(feed?.headers["cache-control"]).toBe("no-store");
    expect(feed?.headers["user-agent"]).toBeUndefined();

    await session().click(await session().button("下载", ".update-banner"));
    const address = await until("the opener's note", () =>
      readFile(opened, "utf8").catch(() => null),
    );
    expect(address.trim()).toBe(DOWNLOAD_PAGE);
  });

  it("refuses a library address on the loopback before any request", async () => {
    await openSharedSection();
    expect(
      await session().execute<string>(
        "return document.querySelector('#shared-library-url').value;",
      ),
    ).toBe(libraryAddress);
    await session().click(await session().button("立即同步", ".settings-shared-library"));
    const message = await session().waitFor<string>(
      "the sync's error",
      "return document.querySelector('.settings-shared-library [role=alert]')?.textContent || null;",
    );
    expect(message).toBe("无法连接到公司话术库地址");
    // Neither this sync nor the automatic one at the start reached the server.
    expect(libraryRequests()).toEqual([]);
    const summary = await session().execute<string | null>(
      "return localStorage.getItem('quillet.shared-library-last');",
    );
    expect(summary).toBeNull();
  });

  const toastText = (label: string, pattern: RegExp) =>
    session().waitFor<string>(
      label,
      "const texts = [...document.querySelectorAll('.toast-host .toast-text > *')];" +
        "return texts.map((t) => t.textContent).find((t) => new RegExp(arguments[0]).test(t)) ?? null;",
      20_000,
      [pattern.source],
    );

  it("saves the library export into the Downloads folder and names the file and folder", async () => {
    await openSharedSection();
    await session().click(await session().button("导出…", ".settings-shared-library"));
    const folder = join(home.root, "Downloads");
    const name = await until("the saved export", async () => {
      const files = await readdir(folder).catch(() => [] as string[]);
      return files.find((file) => /^quillet-company-library-\d{4}-\d\d-\d\d\.json$/.test(file));
    });
    expect(name).toBe(`quillet-company-library-${new Date().toISOString().slice(0, 10)}.json`);
    const file = await until("the complete export", async () => {
      try {
        return JSON.parse(await readFile(join(folder, name), "utf8"));
      } catch {
        return null;
      }
    });
    expect(file.format).toBe("quillet-shared-library");
    const live = sampleItems.filter((item) => item.kind === "snippet").map((item) => item.id);
    expect(file.items.map((item: { id: string }) => item.id)).toEqual(live);
    expect(await toastText("the export's toast", /^已导出公司话术库文件：/)).toBe(
      `已导出公司话术库文件：保存在 ${folder}，文件名「${name}」`,
    );
  });

  it("reports an export the Downloads folder does not take", async () => {
    // A folder nobody can write into, root included.
    const folder = join(home.root, "Downloads");
    await rm(folder, { recursive: true });
    await symlink("/proc", folder);
    await openSharedSection();
    await session().click(await session().button("导出…", ".settings-shared-library"));
    expect(await toastText("the failure's toast", /^文件没能保存/)).toBe(
      `文件没能保存到 ${folder}，请检查这个文件夹后再试一次`,
    );
  });
});
