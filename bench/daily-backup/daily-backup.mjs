// The longest page task and the longest shell main-loop gap while a daily backup of the loaded
// vault (10,000 snippets, 2,000 pictures) runs, from its first command to its end. The vault is
// stored once through the page's own functions; the backups folder is then emptied so the next
// start makes the day's backup. The page side is a chain of message tasks timing the gaps between
// its turns; the shell side is a small X client pinging the window (GDK answers from its main
// loop) one ping at a time.
import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { resolve } from "node:path";
import { quitApp as quit } from "../support/app.mjs";
import { pageModules } from "../support/measure.mjs";
import { untilRunEnded } from "../support/run-folder.mjs";

const [quillettArg, probe] = process.argv.slice(2);
const BUDGET_MS = 50;

const server = await pageModules();
process.env.QUILLETT_BINARY = resolve(quillettArg);
const harness = await server.ssrLoadModule("/tests/app/harness.ts");
const support = await server.ssrLoadModule("/tests/app/support-app.ts");
const engine = await server.ssrLoadModule("/tests/app/support-engine.ts");
const load = await server.ssrLoadModule("/tests/app/support-load.ts");

const home = await harness.makeHome();
let app = await engine.startEngineApp(home);
await load.seedLoaded(app.session, load.FULL_LOAD);
await quit(app);
await untilRunEnded(home.root);
rmSync(resolve(home.dataDir, "backups"), { recursive: true, force: true });

app = await engine.startEngineApp(home);
// The attempt starts a few seconds after the start. Both watches begin with it (its first
// command lists the day's files), so the start's own tasks before it, which bench/startup
// measures, are not taken for the backup's.
await app.session.execute(
  "window.__longest = 0; window.__attempt = false; window.__backedUp = false;" +
    "window.addEventListener('quillet-auto-backup', () => { window.__backedUp = true; });" +
    "const channel = new MessageChannel(); let last = 0;" +
    "channel.port1.onmessage = () => { const now = performance.now();" +
    "  if (now - last > window.__longest) window.__longest = now - last;" +
    "  last = now; if (!window.__backedUp) channel.port2.postMessage(0); };" +
    "const desktop = window.quilletDesktop; const list = desktop.backupList;" +
    "desktop.backupList = (...args) => {" +
    "  if (!window.__attempt) { window.__attempt = true; last = performance.now(); channel.port2.postMessage(0); }" +
    "  return list(...args); };" +
    "return true;",
);
const window = await support.until("the main window", () => support.windowOf(app.pid), 60_000);
await app.session.waitFor("the daily backup's start", "return window.__attempt;", 600_000);
const pinger = spawn(probe, [window], { stdio: ["pipe", "pipe", "inherit"] });
let shellGap = "";
pinger.stdout.on("data", (chunk) => (shellGap += chunk));
const pingerDone = new Promise((done) => pinger.on("exit", done));

await app.session.waitFor("the daily backup", "return window.__backedUp;", 600_000);
pinger.stdin.end();
await pingerDone;
const pageTask = await app.session.execute("return window.__longest;");
await quit(app);
await server.close();
await support.endInstances(home);

const shellMs = Number(shellGap.trim());
console.log(
  `daily backup of the loaded vault: longest page task ${pageTask.toFixed(1)} ms, ` +
    `longest shell main-loop gap ${shellMs.toFixed(1)} ms ` +
    `(budget ${BUDGET_MS} ms each) ${pageTask <= BUDGET_MS && shellMs <= BUDGET_MS ? "ok" : "OVER"}`,
);
process.exit(0);
