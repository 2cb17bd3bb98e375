// Starts the application under the driver `runs` times, each on the vault of the first run. Once
// the vault is shown and a user's first look has passed, the settings entry is pressed inside the
// page and the time until the dialog has been drawn (the frame after it appears) is taken; then
// the dialog is closed and opened again a few times for the later openings.
import { resolve } from "node:path";
import { quitApp } from "../support/app.mjs";
import { median, pageModules } from "../support/measure.mjs";
import { removeRunFolder } from "../support/run-folder.mjs";

const [binaryArg, runsText] = process.argv.slice(2);
const RUNS = Number(runsText ?? 5);
const LATER_OPENINGS = 3;
const FIRST_LOOK_MS = 1_500;
const TARGET_MS = 100;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const server = await pageModules();
process.env.QUILLETT_BINARY = resolve(binaryArg ?? "build/quillett");
const harness = await server.ssrLoadModule("/tests/app/harness.ts");
const engine = await server.ssrLoadModule("/tests/app/support-engine.ts");

/** Press to drawn, measured in the page; the dialog is closed again before it answers. */
const OPEN_AND_CLOSE =
  "return (async () => {" +
  "  const frame = () => new Promise((done) => requestAnimationFrame(done));" +
  "  const entry = [...document.querySelectorAll('.sidebar .nav-item')]" +
  "    .find((item) => item.textContent.includes('设置'));" +
  "  const started = performance.now();" +
  "  entry.click();" +
  "  while (!document.querySelector('.settings-dialog')) await frame();" +
  "  await frame();" +
  "  const ms = performance.now() - started;" +
  "  document.querySelector('.settings-close').click();" +
  "  while (document.querySelector('.settings-dialog')) await frame();" +
  "  return ms;" +
  "})();";

const home = await harness.makeHome();
const first = [];
const later = [];
try {
  for (let run = 0; run < RUNS; run++) {
    const app = await engine.startEngineApp(home);
    try {
      await sleep(FIRST_LOOK_MS);
      first.push(await app.session.execute(OPEN_AND_CLOSE));
      for (let i = 0; i < LATER_OPENINGS; i++)
        later.push(await app.session.execute(OPEN_AND_CLOSE));
    } finally {
      await quitApp(app);
    }
  }
} finally {
  await server.close();
  await removeRunFolder(home.root);
}
const firstMs = median(first);
const laterMs = median(later);
console.log(`settings first openings: ${first.map((ms) => ms.toFixed(0)).join(", ")} ms`);
console.log(
  `settings dialog, first opening after a start: ${firstMs.toFixed(0)} ms ` +
    `(later openings ${laterMs.toFixed(0)} ms; median of ${RUNS} starts; target <= ${TARGET_MS} ms) ` +
    (firstMs <= TARGET_MS ? "ok" : "OVER"),
);
process.exit(firstMs <= TARGET_MS ? 0 : 1);
