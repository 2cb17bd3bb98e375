// The .deb as a user's machine gets it: unpacked into a temporary folder
// (nothing is installed), checked with the distribution's own tools, and its
// launcher started under Xvfb with its own data folders.
import { execFile } from "node:child_process";
import { mkdtemp, readFile, readdir, readlink, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { applicationOf, IDENTIFIER, launch, makeHome, REPO, type AppHome } from "../app/harness";
import { endInstances, instancesOf, isMapped, until, windowOf } from "../app/support-app";
import { WAIT_MS } from "../app/deadlines";
import type { WebDriver } from "../app/webdriver";

const run = promisify(execFile);
const BUILD = resolve(REPO, process.env.BUILD ?? "build-test");

interface AppConfig {
  displayName: string;
  version: string;
  package: { name: string; description: string };
  iconSizes: number[];
}

/** The output of a checker, which says what it found whether it passes or fails. */
async function check(command: string, args: string[]): Promise<{ code: number; output: string }> {
  try {
    const { stdout, stderr } = await run(command, args, { maxBuffer: 16 * 1024 * 1024 });
    return { code: 0, output: stdout + stderr };
  } catch (error) {
    const failed = error as { code?: number; stdout?: string; stderr?: string };
    if (typeof failed.code !== "number") throw error;
    return { code: failed.code, output: (failed.stdout ?? "") + (failed.stderr ?? "") };
  }
}

/** The value of `key` in a desktop entry's main group. */
function entryValue(text: string, key: string): string | undefined {
  return new RegExp(`^${key.replace(/[[\]]/g, "\\$&")}=(.*)$`, "m").exec(text)?.[1];
}

/** Width and height from a PNG's header. */
async function pngSize(file: string): Promise<[number, number]> {
  const bytes = await readFile(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

async function filesUnder(root: string, folder = root): Promise<string[]> {
  const found: string[] = [];
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...(await filesUnder(root, path)));
    else found.push(relative(root, path));
  }
  return found.sort();
}

const config: AppConfig = JSON.parse(await readFile(join(REPO, "config/app.json"), "utf8"));
const architecture = (await run("dpkg", ["--print-architecture"])).stdout.trim();
const deb = join(BUILD, `${config.package.name}_${config.version}_${architecture}.deb`);

// Lintian is the slow check: it runs while the launcher starts.
const lintianReport = check("lintian", ["--fail-on", "error", "--tag-display-limit", "0", deb]);
lintianReport.catch(() => {}); // its failure is the test's, when awaited

const entryPath = `usr/share/applications/${IDENTIFIER}.desktop`;
const metainfoPath = `usr/share/metainfo/${IDENTIFIER}.metainfo.xml`;

let root: string;

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), "quillett-deb-"));
  await run("dpkg-deb", ["-x", deb, root]);
});

afterAll(async () => {
  if (root) await rm(root, { recursive: true, force: true });
});

describe("the package", () => {
  it("is named, versioned and described from the configuration, its dependencies from the linked libraries", async () => {
    // No maintainer scripts: removing the package touches nothing but its own files.
    const control = join(root, "DEBIAN");
    await run("dpkg-deb", ["-e", deb, control]);
    expect((await readdir(control)).sort()).toEqual(["control", "md5sums"]);
    await rm(control, { recursive: true });
    const field = async (name: string) => (await run("dpkg-deb", ["-f", deb, name])).stdout.trim();
    expect(await field("Package")).toBe("quillet");
    expect(await field("Version")).toBe(config.version);
    expect((await field("Description")).split("\n")[0]).toBe(config.package.description);
    // dpkg-shlibdeps writes each library package with the version the build linked against.
    const depends = (await field("Depends")).split(/,\s*/);
    for (const library of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsecret-1-0"]) {
      expect(depends.some((d) => new RegExp(`^${library} \\(>= [^)]+\\)$`).test(d))).toBe(true);
    }
  });

  it("puts the programs, the menu entry, the metainfo and every icon size where a desktop looks", async () => {
    const files = await filesUnder(root);
    const icons = config.iconSizes.map(
      (size) => `usr/share/icons/hicolor/${size}x${size}/apps/${IDENTIFIER}.png`,
    );
    expect(files).toEqual(
      [
        "usr/bin/quillett",
        "usr/libexec/quillett/quillett",
        entryPath,
        metainfoPath,
        `usr/share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg`,
        ...icons,
        "usr/share/doc/quillet/copyright",
        "usr/share/doc/quillet/changelog.gz",
      ].sort(),
    );
    for (const [i, size] of config.iconSizes.entries()) {
      expect(await pngSize(join(root, icons[i]))).toEqual([size, size]);
    }
    // The entry starts the public command and names the installed icon; the metainfo names the entry.
    const entry = await readFile(join(root, entryPath), "utf8");
    expect(entryValue(entry, "Exec")).toBe("quillett");
    expect(entryValue(entry, "Icon")).toBe(IDENTIFIER);
    const metainfo = await readFile(join(root, metainfoPath), "utf8");
    expect(metainfo).toContain(`<launchable type="desktop-id">${IDENTIFIER}.desktop</launchable>`);
    expect(metainfo).toContain(`<release version="${config.version}" `);
  });

  it("has a menu entry a search finds, in English and Chinese, under one main category", async () => {
    const entry = await readFile(join(root, entryPath), "utf8");
    const list = (key: string) => (entryValue(entry, key) ?? "").split(";").filter(Boolean);
    expect(entryValue(entry, "GenericName")).toBeTruthy();
    expect(entryValue(entry, "GenericName[zh_CN]")).toBeTruthy();
    // The Comment speaks to users; the package synopsis is for package lists.
    expect(entryValue(entry, "Comment")).toBeTruthy();
    expect(entryValue(entry, "Comment")).not.toBe(config.package.description);
    expect(entryValue(entry, "Comment[zh_CN]")).toMatch(/话术/);
    expect(list("Keywords").length).toBeGreaterThan(3);
    expect(list("Keywords[zh_CN]")).toEqual(
      expect.arrayContaining(["话术", "客服", "剪贴板", "快捷回复"]),
    );
    const main =
      /^(AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility)$/;
    expect(list("Categories").filter((c) => main.test(c))).toHaveLength(1);
  });

  it("has a desktop entry and metainfo that the validators accept", async () => {
    const entry = await check("desktop-file-validate", [join(root, entryPath)]);
    // Validators before 0.27 know the entry format only up to 1.4, which lacks SingleMainWindow.
    const known = await check("dpkg", [
      "--compare-versions",
      (await run("dpkg-query", ["-W", "-f=${Version}", "desktop-file-utils"])).stdout,
      "ge",
      "0.27",
    ]);
    const errors = entry.output
      .split("\n")
      .filter((line) => line.includes(": error: "))
      .filter((line) => known.code === 0 || !line.includes('contains key "SingleMainWindow"'));
    expect(errors).toEqual([]);

    const metainfo = await check("appstreamcli", [
      "validate",
      "--no-net",
      join(root, metainfoPath),
    ]);
    expect(metainfo, metainfo.output).toMatchObject({ code: 0 });
  });
});

describe("the programs", () => {
  const readelf = async (binary: string, ...options: string[]) =>
    (await run("readelf", ["-W", ...options, join(root, binary)], { maxBuffer: 64 << 20 })).stdout;

  it.each(["usr/bin/quillett", "usr/libexec/quillett/quillett"])(
    "%s is built with the distribution's hardening",
    async (binary) => {
      // Position-independent, so the loader can place it at random.
      expect(await readelf(binary, "--file-header")).toMatch(/^\s*Type:\s+DYN\b/m);
      // Full RELRO: relocations read-only after start, all bound at load (BIND_NOW).
      expect(await readelf(binary, "--program-headers")).toMatch(/^\s*GNU_RELRO\b/m);
      expect(await readelf(binary, "--dynamic")).toMatch(/\(BIND_NOW\)|\(FLAGS(_1)?\)\s.*\bNOW\b/);
      // The stack protector and the fortified libc calls leave their symbols.
      const symbols = await readelf(binary, "--dyn-syms");
      expect(symbols).toMatch(/\b__stack_chk_fail\b/);
      expect(symbols).toMatch(/\b__(?!stack_)\w+_chk\b/);
    },
  );
});

describe("the unpacked launcher", () => {
  let home: AppHome;
  let driver: WebDriver;
  const launcher = () => join(root, "usr/bin/quillett");

  beforeAll(async () => {
    home = await makeHome();
    driver = await launch(home, [], launcher());
  });

  afterAll(async () => {
    await driver?.quit();
    if (home) await endInstances(home);
  });

  it("starts the unpacked application with its own data folders and reaches the ready page", async () => {
    await driver.waitFor(
      "return !!document.querySelector('.content-panel .toolbar button.primary')",
    );
    const [pid, ...others] = await instancesOf(home);
    expect(others).toEqual([]);
    expect(await readlink(`/proc/${pid}/exe`)).toBe(applicationOf(launcher()));
    expect((await stat(home.dataDir)).isDirectory()).toBe(true);

    // The menu entry's window class is the one the window carries.
    const window = await until("the main window", () => windowOf(pid));
    await until("the window on screen", () => isMapped(window));
    const { stdout } = await run("xprop", ["-id", window, "WM_CLASS"]);
    const entry = await readFile(join(root, entryPath), "utf8");
    expect(stdout.trim().split(", ").at(-1)).toBe(`"${entryValue(entry, "StartupWMClass")}"`);
  });

  it("hands a second start of the unpacked launcher to the running window, which it summons", async () => {
    await driver.execute(
      "window.__summoned = 0;" +
        "return __quilletShell.listen('quillet:focus-search', () => { window.__summoned++; })" +
        ".then(() => true);",
    );
    await run(launcher(), [], { env: home.env, timeout: WAIT_MS });
    await driver.waitFor("return window.__summoned > 0;");
  });

  it("switches launch at login on with an entry that starts the unpacked launcher hidden", async () => {
    expect(await driver.execute("return quilletDesktop.setLaunchAtLogin(true);")).toBe(true);
    const text = await readFile(
      join(home.env.XDG_CONFIG_HOME!, "autostart", `${IDENTIFIER}.desktop`),
      "utf8",
    );
    expect(entryValue(text, "Exec")).toBe(`${launcher()} --hidden`);
    // Session starters skip an entry whose program has gone, without an error at every login.
    expect(entryValue(text, "TryExec")).toBe(launcher());
    expect(entryValue(text, "Icon")).toBe(IDENTIFIER);
  });
});

describe("lintian, run meanwhile", () => {
  it("has no lintian errors", async () => {
    const report = await lintianReport;
    // Warnings and the rest are told, not failed on.
    if (report.output.trim()) console.log(`lintian:\n${report.output.trim()}`);
    expect(report.output).not.toMatch(/^E: /m);
    expect(report.code).toBe(0);
  });
});
