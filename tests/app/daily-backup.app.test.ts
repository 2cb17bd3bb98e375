import { readdir, readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { launch, makeHome } from "./harness";
import { until } from "./support-app";

const two = (n: number) => String(n).padStart(2, "0");
const today = () => {
  const now = new Date();
  return `quillet-auto-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.json`;
};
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
});
