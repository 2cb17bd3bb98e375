// A stand-in default handler: a desktop entry chosen in mimeapps.list for one MIME type (or
// URL scheme), whose program notes each address it is given.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";

import type { AppHome } from "./harness";

/** Installs the handler for `mimeType`; resolves with the file it notes addresses in, one a line. */
export async function installStandInHandler(home: AppHome, mimeType: string): Promise<string> {
  const opened = join(home.root, "opened.txt");
  const script = join(home.root, "opener.sh");
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o700 });
  const applications = join(home.env.XDG_DATA_HOME!, "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    join(applications, "quillett-test-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${script} %u\nNoDisplay=true\nMimeType=${mimeType};\n`,
  );
  await mkdir(home.env.XDG_CONFIG_HOME!, { recursive: true });
  await writeFile(
    join(home.env.XDG_CONFIG_HOME!, "mimeapps.list"),
    `[Default Applications]\n${mimeType}=quillett-test-opener.desktop\n`,
  );
  return opened;
}
