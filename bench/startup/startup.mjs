// Start-up to page_ready of the real binary (fresh HOME each run) against a
// bare WebKitGTK window, both timed from spawn until their window is mapped:
// each shows its window only once its page has painted.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { removeRunFolder } from "../support/run-folder.mjs";
import { visible } from "../support/window.mjs";

const [quillett, bare, runsText] = process.argv.slice(2);
const RUNS = Number(runsText ?? 7);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freshHome() {
  const root = mkdtempSync(join(tmpdir(), "quillett-bench-"));
  const runtime = join(root, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  return {
    root,
    env: {
      ...process.env,
      HOME: root,
      XDG_DATA_HOME: join(root, "data"),
      XDG_CONFIG_HOME: join(root, "config"),
      XDG_CACHE_HOME: join(root, "cache"),
      XDG_RUNTIME_DIR: runtime,
    },
  };
}

async function timeToShown(command, args, title) {
  const home = freshHome();
  const started = performance.now();
  const child = spawn(command, args, { env: home.env, stdio: "ignore" });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  let ms = null;
  try {
    const deadline = started + 30_000;
    while (performance.now() < deadline && child.exitCode === null) {
      if (await visible(child.pid, title)) {
        ms = performance.now() - started;
        break;
      }
      await sleep(5);
    }
  } finally {
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
    await exited;
    clearTimeout(timer);
    await removeRunFolder(home.root);
  }
  if (ms === null) throw new Error(`${command} never showed its window`);
  return ms;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const subjects = [
  { name: "bare window", command: bare, args: [], title: "BareWindow" },
  {
    name: "bare window, no compositing",
    command: bare,
    args: ["--no-compositing"],
    title: "BareWindow",
  },
  { name: "quillett", command: quillett, args: [], title: "Quillett" },
];
const times = new Map(subjects.map((s) => [s.name, []]));
// One warm-up of each (disk cache, font cache), then interleaved runs.
for (const s of subjects) await timeToShown(s.command, s.args, s.title);
for (let i = 0; i < RUNS; i++) {
  for (const s of subjects) times.get(s.name).push(await timeToShown(s.command, s.args, s.title));
}
const medians = Object.fromEntries(subjects.map((s) => [s.name, median(times.get(s.name)) / 1000]));
for (const s of subjects) {
  const list = times
    .get(s.name)
    .map((ms) => (ms / 1000).toFixed(2))
    .join(" ");
  console.log(`${s.name}: median ${medians[s.name].toFixed(3)} s (${list})`);
}
const floor = Math.min(medians["bare window"], medians["bare window, no compositing"]);
const ratio = medians.quillett / floor;
const BUDGET = 1.15;
console.log(
  `startup to page_ready: ratio ${ratio.toFixed(2)} (quillett ${medians.quillett.toFixed(3)} s / ` +
    `bare window ${floor.toFixed(3)} s; budget <= ${BUDGET}) ${ratio <= BUDGET ? "ok" : "OVER"}`,
);
