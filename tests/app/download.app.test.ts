import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { launch, makeHome } from "./harness";
import { until } from "./support-app";

/** Clicks an `<a download>` of a Blob made from string pieces, as the page's exports do. */
const downloadScript = (name: string, text: string) =>
  `const blob = new Blob(${JSON.stringify([text.slice(0, 3), text.slice(3)])}, { type: "application/json" });` +
  "const link = document.createElement('a');" +
  "link.href = URL.createObjectURL(blob);" +
  `link.download = ${JSON.stringify(name)};` +
  "document.body.append(link); link.click(); link.remove();" +
  "return true;";

describe("page downloads", () => {
  it("go into ~/Downloads, made when missing, without user-dirs.dirs, and report where", async () => {
    const home = await makeHome();
    const driver = await launch(home);
    try {
      await driver.waitFor("return document.readyState === 'complete'");
      await driver.execute(
        "globalThis.__ends = [];" +
          "quilletDesktop.onDownloadEnd((end) => __ends.push(end))" +
          "  .then(() => { globalThis.__listening = true; });" +
          "return true;",
      );
      await driver.waitFor("return globalThis.__listening === true");
      const name = "quillet-snippets-2026-12-15.json";
      await driver.execute(downloadScript(name, '{"saved":1}'));
      const ends = await driver.waitFor<object[]>(
        "return __ends.length > 0 ? __ends : null",
        60_000,
      );

      const folder = join(home.root, "Downloads");
      expect(ends).toEqual([
        {
          url: expect.stringMatching(/^blob:/),
          ok: true,
          folder,
          name,
          path: join(folder, name),
        },
      ]);
      // Reported only once the file is complete.
      expect(await readFile(join(folder, name), "utf8")).toBe('{"saved":1}');
      const loose = await readdir(home.root, { withFileTypes: true });
      expect(loose.filter((entry) => entry.isFile()).map((entry) => entry.name)).toEqual([]);
    } finally {
      await driver.quit();
    }
  });

  it("land in the Downloads folder of user-dirs.dirs under a name no file has yet", async () => {
    const home = await makeHome();
    // A folder name other than the default proves the user's own setting is read.
    await mkdir(home.env.XDG_CONFIG_HOME!, { recursive: true });
    await writeFile(
      join(home.env.XDG_CONFIG_HOME!, "user-dirs.dirs"),
      'XDG_DOWNLOAD_DIR="$HOME/Saved files"\n',
    );
    const folder = join(home.root, "Saved files");
    const driver = await launch(home);
    try {
      await driver.waitFor("return document.readyState === 'complete'");
      const name = "quillet-full-backup-2026-12-15.json";
      const finished = async (count: number) => {
        const files = await readdir(folder).catch(() => [] as string[]);
        // WebKit writes into a hidden part file first and renames it when done.
        const done = files.filter((file) => !file.startsWith(".")).sort();
        return done.length === count ? done : null;
      };

      await driver.execute(downloadScript(name, '{"first":1}'));
      await until("the first download", () => finished(1));
      await driver.execute(downloadScript(name, '{"second":2}'));
      const files = await until("the second download", () => finished(2));

      expect(files).toEqual(["quillet-full-backup-2026-12-15 (1).json", name]);
      await until("complete files", async () => {
        const [first, second] = await Promise.all(
          files.map((file) => readFile(join(folder, file), "utf8")),
        );
        return first === '{"second":2}' && second === '{"first":1}';
      });
    } finally {
      await driver.quit();
    }
  });
});
