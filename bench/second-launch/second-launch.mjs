// Starts one hidden instance in a private data and runtime folder, waits for
// its single-instance socket, then times second launches and /bin/true side
// by side (alternating, medians).
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readdirSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { removeRunFolder } from "../support/run-folder.mjs";

const binary = resolve(process.argv[2] ?? "build/quillett");
const runs = Number(process.argv[3] ?? 15);
const root = mkdtempSync(join(tmpdir(), "quillett-second-launch-"));
const runtime = join(root, "run");
mkdirSync(runtime, { mode: 0o700 });
const env = { ...process.env, XDG_DATA_HOME: join(root, "data"), XDG_RUNTIME_DIR: runtime };

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const hasSocket = () =>
  readdirSync(runtime).some(
    (name) => name.endsWith("-sim") && statSync(join(runtime, name)).isSocket(),
  );

function timed(command, args) {
  const start = process.hrtime.bigint();
  const result = spawnSync(command, args, { env, stdio: "ignore", timeout: 20_000 });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.status !== 0)
    throw new Error(`${command} exited with ${result.status ?? result.signal}`);
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const first = spawn(binary, ["--hidden"], { env, stdio: "ignore" });
try {
  const deadline = Date.now() + 60_000;
  while (!hasSocket()) {
    if (Date.now() > deadline) throw new Error("the first instance never opened its socket");
    if (first.exitCode !== null)
      throw new Error(`the first instance exited with ${first.exitCode}`);
    await sleep(100);
  }
  await sleep(1000);
  timed(binary, []);
  const launches = [];
  const trues = [];
  for (let i = 0; i < runs; i += 1) {
    launches.push(timed(binary, []));
    trues.push(timed("/bin/true", []));
  }
  const launch = median(launches);
  const bare = median(trues);
  console.log(
    `second launch: ratio ${(launch / bare).toFixed(1)} (${launch.toFixed(1)} ms / /bin/true ${bare.toFixed(1)} ms, median of ${runs}; budget 100 ms)`,
  );
} finally {
  first.kill("SIGTERM");
  await sleep(1500);
  if (first.exitCode === null) first.kill("SIGKILL");
  await removeRunFolder(root);
}
