// One window with 10,000 snippets. Each round edits one phrase through the editor and
// times, inside the page, from the click on 保存 until the editor closes (the save is
// confirmed): once as shipped (local storage, then the mirror on disk) and once with the
// mirror taken out of the bridge (the plain local-storage write), interleaved. Then the
// start's check of local storage against the mirror, over those snippets and over an empty
// vault, as the page timed it.
import { resolve } from "node:path";
import { quitApp as quit } from "../support/app.mjs";
import { median, pageModules } from "../support/measure.mjs";
import { removeRunFolder } from "../support/run-folder.mjs";

const [quillettArg, runsText] = process.argv.slice(2);
const RUNS = Number(runsText ?? 15);
const BUDGET = 1.5;
const SNIPPETS = 10_000;

const server = await pageModules();
process.env.QUILLETT_BINARY = resolve(quillettArg);
const harness = await server.ssrLoadModule("/tests/app/harness.ts");
const engine = await server.ssrLoadModule("/tests/app/support-engine.ts");

const items = Array.from({ length: SNIPPETS }, (_, i) => ({
  id: `bench-${i}`,
  kind: "snippet",
  label: `话术 ${i}`,
  secret: `您好，这是第 ${i} 条回复，感谢您的耐心等待，我们会尽快为您处理订单问题。`,
  folder: "询盘接待",
}));

// Adds one phrase and returns the milliseconds from the save click to the closed editor.
const ROUND =
  "const [title, withMirror] = arguments;" +
  "return (async () => {" +
  "  const desktop = window.quilletDesktop;" +
  "  desktop.__mirrorSave ??= desktop.mirrorSave;" +
  "  if (withMirror) desktop.mirrorSave = desktop.__mirrorSave; else delete desktop.mirrorSave;" +
  "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
  "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && b.textContent.trim() === name);" +
  "  const setValue = (el, value) => {" +
  "    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);" +
  "    el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));" +
  "  };" +
  "  button(document.querySelector('.toolbar') || document, '新增').click();" +
  "  let form; while (!(form = document.querySelector('.inline-editor'))) await frame();" +
  "  setValue(form.querySelector('input.soft-input'), title);" +
  "  const select = form.querySelector('select.folder-select');" +
  "  if (select && !select.value) setValue(select, [...select.options].find((o) => o.value).value);" +
  "  setValue(form.querySelector('textarea'), 'Text of ' + title);" +
  "  await frame();" +
  "  const started = performance.now();" +
  "  button(form, '保存').click();" +
  "  await new Promise((done) => {" +
  "    const observer = new MutationObserver(() => {" +
  "      if (document.querySelector('.inline-editor')) return;" +
  "      observer.disconnect();" +
  "      done();" +
  "    });" +
  "    observer.observe(document.body, { childList: true, subtree: true });" +
  "  });" +
  "  const ms = performance.now() - started;" +
  "  desktop.mirrorSave = desktop.__mirrorSave;" +
  "  return ms;" +
  "})();";

// The start's check of local storage against the mirror, and the whole vault open, in ms, as
// the page measured them on its way up.
const START_SPANS =
  "const span = (name) => performance.getEntriesByName(name).at(-1)?.duration ?? NaN;" +
  "return { check: span('quillet:mirror-check'), open: span('quillet:vault-open') };";
const STARTS = Number(process.env.DURABLE_SAVE_STARTS ?? 5);
const CHECK_BUDGET = 0.25;
const EMPTY_CHECK_BUDGET_MS = 20;

/** Quits the run and starts the program again over the same home, `STARTS` times. */
async function startSpans(home, running) {
  let app = running;
  const checks = [];
  const opens = [];
  try {
    for (let start = 0; start < STARTS; start++) {
      await quit(app);
      app = undefined;
      app = await engine.startEngineApp(home);
      const { check, open } = await app.session.execute(START_SPANS);
      checks.push(check);
      opens.push(open);
    }
  } finally {
    if (app) await quit(app);
  }
  return { check: median(checks), open: median(opens) };
}

const verdict = (ok) => (ok ? "ok" : "OVER");
let allWithin = true;

/** Times the confirmed save against the plain write, then the starts over the saves' mirror. */
async function snippetsRun(home) {
  let app = await engine.startEngineApp(home);
  try {
    await engine.seedVault(app.session, items);
    const mirrored = [];
    const plain = [];
    for (let run = 0; run < RUNS + 1; run++) {
      const order = run % 2 === 0 ? [true, false] : [false, true];
      for (const withMirror of order) {
        const ms = await app.session.execute(ROUND, [`bench ${run} ${withMirror}`, withMirror]);
        // The first round warms the key derivation and the list.
        if (run > 0) (withMirror ? mirrored : plain).push(ms);
      }
    }
    const ratio = median(mirrored) / median(plain);
    allWithin &&= ratio <= BUDGET;
    console.log(
      `durable save, ${SNIPPETS} snippets: change to confirmation ${median(mirrored).toFixed(1)} ms ` +
        `vs plain local-storage save ${median(plain).toFixed(1)} ms = ${ratio.toFixed(2)}x ` +
        `(budget ${BUDGET}x) ${verdict(ratio <= BUDGET)}`,
    );

    // Starts over the same 10,000 snippets, whose mirror the saves above wrote: the check reads
    // what it compares, against the vault open that follows it.
    const running = app;
    app = undefined;
    const full = await startSpans(home, running);
    const checkRatio = full.check / full.open;
    allWithin &&= checkRatio <= CHECK_BUDGET;
    console.log(
      `durable save, start-up check of the mirror over ${SNIPPETS} snippets: ` +
        `${full.check.toFixed(1)} ms vs ${full.open.toFixed(1)} ms for the vault open that ` +
        `follows it = ${checkRatio.toFixed(2)}x (budget ${CHECK_BUDGET}x) ${verdict(checkRatio <= CHECK_BUDGET)}`,
    );
  } finally {
    if (app) await quit(app);
  }
}

// A new install: the first start writes an empty vault and its mirror; the starts after it check
// that mirror.
async function emptyRun(home) {
  const empty = await startSpans(home, await engine.startEngineApp(home));
  const within = empty.check <= EMPTY_CHECK_BUDGET_MS;
  allWithin &&= within;
  console.log(
    `durable save, start-up check of the mirror of an empty vault: ${empty.check.toFixed(1)} ms ` +
      `(budget ${EMPTY_CHECK_BUDGET_MS} ms) ${verdict(within)}`,
  );
}

try {
  for (const run of [snippetsRun, emptyRun]) {
    const home = await harness.makeHome();
    try {
      await run(home);
    } finally {
      await removeRunFolder(home.root);
    }
  }
} finally {
  await server.close();
}
process.exitCode = allWithin ? 0 : 1;
