import { mkdir, readdir, readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { launch, makeHome } from "./harness";
import { until } from "./support-app";

const two = (n: number) => String(n).padStart(2, "0");
const dailyName = (day: Date) =>
  `quillet-auto-${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}.json`;
const today = () => dailyName(new Date());
const mode = async (path: string) => (await stat(path)).mode & 0o777;

describe("daily backups on the desktop", () => {
  it("keep today's file even when started hidden, and the bridge saves, lists and reads files", async () => {
    const home = await makeHome();
    const backups = join(home.dataDir, "backups");
    const driver = await launch(home, ["--hidden"]);
    try {
      // The first attempt runs 8 s after the vault has loaded.
      const name = today();
      await until(
        "today's daily backup",
        async () => (await readdir(backups).catch(() => [] as string[])).includes(name),
        60_000,
      );
      const file = JSON.parse(await readFile(join(backups, name), "utf8")) as { format: string };
      expect(file.format).toBe("quillet-auto-backup");

      const saved = "quillet-auto-2020-01-02.json";
      const reply = await driver.execute<{ listed: unknown; read: string; refused: string }>(
        `const bridge = window.quilletDesktop;
         await bridge.backupSave(${JSON.stringify(saved)}, new TextEncoder().encode("{\\"x\\":1}"));
         const listed = await bridge.backupList();
         const read = new TextDecoder().decode(await bridge.backupRead(${JSON.stringify(saved)}));
         const refused = await bridge.backupSave("../x.json", new Uint8Array([1])).then(
           () => "saved", (error) => String(error?.message ?? error));
         return { listed, read, refused };`,
      );
      expect(reply.read).toBe('{"x":1}');
      expect(reply.refused).toBe("name");
      expect(reply.listed).toEqual([
        { name, size: (await stat(join(backups, name))).size },
        { name: saved, size: 7 },
      ]);
      expect(await mode(backups)).toBe(0o700);
      expect(await mode(join(backups, saved))).toBe(0o600);
      expect(await mode(join(backups, name))).toBe(0o600);
    } finally {
      await driver.quit();
    }
  });

  it("keep today's file after a clock set back, beside the later-dated files it left", async () => {
    const home = await makeHome();
    const backups = join(home.dataDir, "backups");
    await mkdir(backups, { recursive: true, mode: 0o700 });
    // Seven files dated after today: what a week of saves leaves when the clock then goes back.
    const later = Array.from({ length: 7 }, (_, i) => {
      const day = new Date();
      day.setDate(day.getDate() + i + 1);
      return dailyName(day);
    });
    for (const name of later) await writeFile(join(backups, name), "{}", { mode: 0o600 });
    const driver = await launch(home, ["--hidden"]);
    try {
      const name = today();
      const answer = await driver.execute<string>(
        `return window.quilletDesktop
           .backupSave(${JSON.stringify(name)}, new TextEncoder().encode("{\\"today\\":1}"))
           .then(() => "saved", (error) => String(error?.message ?? error));`,
      );
      expect(answer).toBe("saved");
      expect(await readFile(join(backups, name), "utf8")).toBe('{"today":1}');
      expect((await readdir(backups)).filter((entry) => entry.endsWith(".json")).sort()).toEqual(
        [name, ...later].sort(),
      );
    } finally {
      await driver.quit();
    }
  });
});
