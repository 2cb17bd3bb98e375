// Three subjects started side by side, interleaved: a bare WebKitGTK window, the
// application with an empty vault and with a loaded one (10,000 snippets, 2,000
// pictures, 30 one-time-code accounts, 200 logins, stored once through the page's
// own functions under the driver). Each is timed from spawn until its window is
// mapped (page_ready), then left 3 s to settle and its process tree's PSS summed.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "vite";
import { quitApp as quit } from "../support/app.mjs";
import { removeRunFolder } from "../support/run-folder.mjs";
import { visible } from "../support/window.mjs";

const ROOT = fileURLToPath(new URL("../..", import.meta.url)).replace(/\/$/, "");
const [quillettArg, bare, runsText] = process.argv.slice(2);
const quillett = resolve(quillettArg);
const RUNS = Number(runsText ?? 5);
const STARTUP_BUDGET = 1.5;
const MEMORY_BUDGET = 1.05;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const server = await createServer({
  root: ROOT,
  configFile: false,
  logLevel: "silent",
  server: { middlewareMode: true, hmr: false, watch: null },
  appType: "custom",
});
process.env.QUILLETT_BINARY = quillett;
const harness = await server.ssrLoadModule("/tests/app/harness.ts");
const engine = await server.ssrLoadModule("/tests/app/support-engine.ts");
const load = await server.ssrLoadModule("/tests/app/support-load.ts");

/** A home whose vault the page has created (empty) or filled, closed by a normal quit. */
async function preparedHome(size) {
  const home = await harness.makeHome();
  const app = await engine.startEngineApp(home);
  if (size) await load.seedLoaded(app.session, size);
  await quit(app);
  return home;
}

/**
 * Under the driver: from the start until the page shows the opened vault (the list), and the
 * memory 3 s later; page_ready comes before the vault is open, so only this sees its cost.
 */
async function untilOpened(home) {
  const started = performance.now();
  const app = await engine.startEngineApp(home);
  const ms = performance.now() - started;
  await sleep(3_000);
  const mb = pssMb(app.pid);
  await quit(app);
  return { ms, mb };
}

function treeOf(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  const walk = (pid) => {
    tree.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return tree;
}

/** PSS of the process and its descendants (the web engine's helpers) in MB. */
function pssMb(root) {
  let kb = 0;
  for (const pid of treeOf(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kb += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

async function measure(subject) {
  const started = performance.now();
  const child = spawn(subject.command, [], { env: subject.env, stdio: "ignore" });
  const exited = new Promise((done) => child.once("exit", done));
  let ms = null;
  let mb = null;
  try {
    const deadline = started + 60_000;
    while (performance.now() < deadline && child.exitCode === null) {
      if (await visible(child.pid, subject.title)) {
        ms = performance.now() - started;
        break;
      }
      await sleep(5);
    }
    await sleep(3_000);
    mb = pssMb(child.pid);
  } finally {
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
    await exited;
    clearTimeout(timer);
  }
  if (ms === null) throw new Error(`${subject.name} never showed its window`);
  return { ms, mb };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const emptyHome = await preparedHome(null);
const seeding = performance.now();
const loadedHome = await preparedHome(load.FULL_LOAD);
console.log(
  `loaded vault stored through the page in ${((performance.now() - seeding) / 1000).toFixed(1)} s`,
);
const bareHome = await harness.makeHome();
const subjects = [
  { name: "bare window", command: bare, env: bareHome.env, title: "BareWindow" },
  { name: "empty vault", command: quillett, env: emptyHome.env, title: "Quillett" },
  { name: "loaded vault", command: quillett, env: loadedHome.env, title: "Quillett" },
];
const samples = new Map(subjects.map((s) => [s.name, []]));
const OPENED_RUNS = 3;
const opened = { empty: [], loaded: [] };
try {
  for (const s of subjects) await measure(s);
  for (let i = 0; i < RUNS; i++) {
    for (const s of subjects) samples.get(s.name).push(await measure(s));
  }
  for (let i = 0; i < OPENED_RUNS; i++) {
    opened.empty.push(await untilOpened(emptyHome));
    opened.loaded.push(await untilOpened(loadedHome));
  }
} finally {
  await server.close();
  for (const home of [emptyHome, loadedHome, bareHome]) {
    await removeRunFolder(home.root);
  }
}
const at = (name, field) => median(samples.get(name).map((sample) => sample[field]));
for (const s of subjects) {
  const list = samples
    .get(s.name)
    .map((x) => `${(x.ms / 1000).toFixed(2)} s ${x.mb.toFixed(0)} MB`);
  console.log(`${s.name}: ${list.join(", ")}`);
}
const loadedRatio = at("loaded vault", "ms") / at("empty vault", "ms");
const memoryRatio = at("empty vault", "mb") / at("bare window", "mb");
const verdict = (ratio, budget) => (ratio <= budget ? "ok" : "OVER");
console.log(
  `startup to page_ready, loaded vault: ratio ${loadedRatio.toFixed(2)} (loaded ${(at("loaded vault", "ms") / 1000).toFixed(3)} s / ` +
    `empty ${(at("empty vault", "ms") / 1000).toFixed(3)} s; budget <= ${STARTUP_BUDGET}) ${verdict(loadedRatio, STARTUP_BUDGET)}`,
);
console.log(
  `memory PSS, empty vault: ratio ${memoryRatio.toFixed(2)} (${at("empty vault", "mb").toFixed(0)} MB / ` +
    `bare window ${at("bare window", "mb").toFixed(0)} MB; budget <= ${MEMORY_BUDGET}) ${verdict(memoryRatio, MEMORY_BUDGET)}`,
);
const openedAt = (list, field) => median(list.map((sample) => sample[field]));
console.log(
  `vault open and shown (under the driver), loaded vault: ratio ` +
    `${(openedAt(opened.loaded, "ms") / openedAt(opened.empty, "ms")).toFixed(2)} ` +
    `(loaded ${(openedAt(opened.loaded, "ms") / 1000).toFixed(2)} s / ` +
    `empty ${(openedAt(opened.empty, "ms") / 1000).toFixed(2)} s; reported, no budget)`,
);
console.log(
  `memory PSS with the vault shown, loaded vault: ${openedAt(opened.loaded, "mb").toFixed(0)} MB ` +
    `(empty ${openedAt(opened.empty, "mb").toFixed(0)} MB, bare window ${at("bare window", "mb").toFixed(0)} MB; ` +
    `${(openedAt(opened.loaded, "mb") / at("bare window", "mb")).toFixed(2)}x the bare window; reported, no budget)`,
);
process.exit(loadedRatio <= STARTUP_BUDGET && memoryRatio <= MEMORY_BUDGET ? 0 : 1);
