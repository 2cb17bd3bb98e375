// Run: node bench/search/search.mjs   (or bench/search/run; part of `make bench`)
//
// Snippet search over 10,000 generated snippets with Chinese and English text, as the page runs
// it: the vault opens, the search is prepared in idle slices (before the pinyin dictionary has
// arrived and again after), and each query is typed letter by letter for the first time after
// each; then the median time of `rankSnippets` for the keystroke that completes each query when
// typed again and again, next to a plain substring filter over the same fields; and the first
// search on a vault just opened, typed at once and after the idle preparation. Loads the page's
// TypeScript through Vite's SSR loader, so nothing is built first; the pinyin worker runs as a
// worker thread, so its time is not the page's, as in the window.
import { performance } from "node:perf_hooks";
import { median, pageModules } from "../support/measure.mjs";
import { PageWorker } from "../support/page-worker.mjs";

const ITEMS = 10_000;
const RUNS = 21;
const WARM_TARGET_MS = 5;
const FRAME_MS = 16;
const AT_ONCE_TARGET_MS = 100;
const AFTER_IDLE_TARGET_MS = 50;
const WARM_RATIO_TARGET = 0.25;

globalThis.Worker = PageWorker;
const server = await pageModules();
const { rankSnippets } = await server.ssrLoadModule("/page/vault/search/search.ts");
const { PREPARE_SLICE_MS, searchPreparation } = await server.ssrLoadModule(
  "/page/vault/search/searchPrepare.ts",
);
const { pinyinInWorker } = await server.ssrLoadModule("/page/vault/search/pinyinInWorker.ts");
const dictionary = await server.ssrLoadModule("/page/vault/search/pinyinDictionary.ts");
const { normalizeVault } = await server.ssrLoadModule("/page/vault/document.ts");

// Deterministic data: a small linear congruential generator.
let seed = 20240305;
const random = () => {
  seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
  return seed / 2 ** 32;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const some = (list, n) => Array.from({ length: n }, () => pick(list));

const stages = ["询盘接待", "产品样品", "报价成交", "定制生产", "客户跟进", "物流清关", "售后争议"];
const zhWords = [
  "报价",
  "样品",
  "发货",
  "付款",
  "折扣",
  "库存",
  "定制",
  "包装",
  "运费",
  "清关",
  "退款",
  "质量",
  "交期",
  "订单",
  "客户",
  "工厂",
  "颜色",
  "尺寸",
  "材料",
  "认证",
  "物流",
  "跟进",
  "售后",
  "合同",
  "价格",
  "数量",
  "预付",
  "尾款",
  "快递",
  "海运",
  "空运",
  "批发",
  "零售",
  "设计",
  "打样",
  "确认",
];
const enWords = [
  "thank",
  "you",
  "for",
  "your",
  "order",
  "we",
  "will",
  "ship",
  "the",
  "samples",
  "today",
  "please",
  "confirm",
  "price",
  "quantity",
  "payment",
  "delivery",
  "within",
  "days",
  "discount",
  "available",
  "stock",
  "custom",
  "logo",
  "package",
  "tracking",
  "number",
  "invoice",
  "quality",
  "refund",
  "shipping",
  "cost",
  "best",
  "regards",
  "sure",
  "check",
  "color",
  "size",
  "material",
];
const products = ["灯具", "家具", "服装", "包袋", "电子", "五金", "玩具", "饰品"];

function sampleItems() {
  const items = Array.from({ length: ITEMS }, (_, i) => {
    const stage = pick(stages);
    const label = some(zhWords, 2 + Math.floor(random() * 3)).join("") + "｜" + pick(zhWords);
    const english = some(enWords, 8 + Math.floor(random() * 16)).join(" ") + ".";
    return {
      id: "bench-" + i,
      kind: "snippet",
      label,
      secret: english,
      summary: some(zhWords, 3).join(""),
      folder: stage,
      useCount: Math.floor(random() * 5),
      pinned: random() < 0.02,
      snippetMeta: {
        stage,
        scene: some(zhWords, 2).join(""),
        action: some(zhWords, 2).join(""),
        productGroups: [pick(products)],
        rawProduct: pick(products) + " " + pick(["LED", "A1", "pro", "mini"]),
        chineseText: some(zhWords, 10).join("，") + "。",
        placeholders: [],
        requiredInputs: [],
        usageNote: random() < 0.5 ? some(zhWords, 2).join("") : "",
        requiresVerification: false,
      },
    };
  });
  return normalizeVault({ items }).items;
}

// What a search box without ranking would do: lower-case each field and test it, every keystroke.
function plainFilter(items, query) {
  const needle = query.trim().toLowerCase();
  return items.filter((item) => {
    const meta = item.snippetMeta ?? {};
    const fields = [
      item.label,
      item.summary,
      item.note,
      meta.usageNote,
      item.secret,
      meta.chineseText,
      item.snippetNumber,
      item.folder,
      meta.stage,
      meta.scene,
      meta.action,
      meta.rawProduct,
      ...(meta.productGroups ?? []),
    ];
    return fields.some(
      (field) => typeof field === "string" && field.toLowerCase().includes(needle),
    );
  });
}

// Wall time, and the process's CPU time (less disturbed when other work shares the machine).
function timeOnce(run) {
  const cpuStart = process.cpuUsage();
  const start = performance.now();
  run();
  const wall = performance.now() - start;
  const cpu = process.cpuUsage(cpuStart);
  return { wall, cpu: (cpu.user + cpu.system) / 1000 };
}

function timeMedian(run) {
  run();
  const samples = Array.from({ length: RUNS }, () => timeOnce(run));
  return {
    wall: median(samples.map((sample) => sample.wall)),
    cpu: median(samples.map((sample) => sample.cpu)),
  };
}

const verdict = (ms, target) => (ms < target ? "ok" : "OVER");
const fmt = (ms) => ms.toFixed(2).padStart(7);

// The page's idle preparation: its slices back to back, each waiting for what the one before
// handed to the worker; the longest slice, the sum and the slices' count.
async function prepareAtIdle(items) {
  const slice = searchPreparation(items, pinyinInWorker);
  let longest = 0;
  let total = 0;
  let slices = 0;
  for (;;) {
    const start = performance.now();
    const done = slice(() => performance.now() >= start + PREPARE_SLICE_MS);
    const ms = performance.now() - start;
    longest = Math.max(longest, ms);
    total += ms;
    slices += 1;
    if (done === true) return { longest, total, slices };
    if (done !== false) await done;
  }
}

const cases = ["b", "bj", "baoj", "shipping", "123"];

// Each query typed letter by letter once, as a user would: the slowest keystroke of each.
function typedOnce(items) {
  const slowest = {};
  for (const query of cases) {
    slowest[query] = 0;
    for (let end = 1; end <= query.length; end += 1) {
      const { wall } = timeOnce(() => rankSnippets(items, query.slice(0, end)));
      slowest[query] = Math.max(slowest[query], wall);
    }
  }
  return slowest;
}

// The vault opens before the dictionary arrives; the page prepares at idle, the user types.
const items = sampleItems();
const beforeDictionary = await prepareAtIdle(items);
const typedAfterStart = typedOnce(items);
await dictionary.loadPinyinDictionary();
const withDictionary = await prepareAtIdle(items);
const typedAfterDictionary = typedOnce(items);

// First search on a vault just opened (records never built), the process warm: typed at once,
// and once the idle preparation is done; medians over three fresh vaults.
const firstSearch = async (prepare) => {
  const samples = [];
  for (let round = 0; round < 3; round += 1) {
    const fresh = sampleItems();
    if (prepare) await prepareAtIdle(fresh);
    samples.push(timeOnce(() => rankSnippets(fresh, "b")));
  }
  return {
    wall: median(samples.map((sample) => sample.wall)),
    cpu: median(samples.map((sample) => sample.cpu)),
  };
};
const atOnce = await firstSearch(false);
const afterIdle = await firstSearch(true);
const coldPlain = timeMedian(() => plainFilter(items, "b"));

const slowestOf = (typed) => Math.max(...Object.values(typed));
const slowestFirst = Math.max(slowestOf(typedAfterStart), slowestOf(typedAfterDictionary));
const slices = (run) =>
  `${run.slices} slices, longest ${run.longest.toFixed(2)}, sum ${run.total.toFixed(0)}`;
const longestSlice = Math.max(beforeDictionary.longest, withDictionary.longest);

console.log(`search over ${ITEMS} snippets; wall and CPU ms, medians of ${RUNS} runs`);
console.log(
  `idle preparation, longest slice ${fmt(longestSlice)}  target <${FRAME_MS} ` +
    `${verdict(longestSlice, FRAME_MS)}  (before the dictionary ${slices(beforeDictionary)}; ` +
    `after it ${slices(withDictionary)})`,
);
console.log(
  `slowest first-typed keystroke ${fmt(slowestFirst)}  target <${FRAME_MS} ` +
    `${verdict(slowestFirst, FRAME_MS)}  (after start ${slowestOf(typedAfterStart).toFixed(2)}, ` +
    `the first in the process; after the dictionary ${slowestOf(typedAfterDictionary).toFixed(2)})`,
);
for (const [name, run, target] of [
  ["typed at once", atOnce, AT_ONCE_TARGET_MS],
  ["after idle   ", afterIdle, AFTER_IDLE_TARGET_MS],
]) {
  console.log(
    `first search "b", ${name} ${fmt(run.wall)} (cpu ${fmt(run.cpu)})  plain ${fmt(coldPlain.wall)}  ` +
      `ratio ${(run.wall / coldPlain.wall).toFixed(1).padStart(5)}  target <${target} ` +
      `${verdict(run.wall, target)}`,
  );
}
// Warm typing: the query typed letter by letter, again and again; each keystroke searches the
// whole list (a search narrows to the hits of the one before it when the user typed on).
function typing(query) {
  const last = [];
  const every = [];
  for (let run = 0; run < RUNS; run += 1) {
    for (let end = 1; end <= query.length; end += 1) {
      const sample = timeOnce(() => rankSnippets(items, query.slice(0, end)));
      every.push(sample.wall);
      if (end === query.length) last.push(sample);
    }
  }
  return {
    wall: median(last.map((sample) => sample.wall)),
    cpu: median(last.map((sample) => sample.cpu)),
    every: median(every),
  };
}

for (const query of cases) {
  const hits = rankSnippets(items, query).length;
  const warm = typing(query);
  const plain = timeMedian(() => plainFilter(items, query));
  console.log(
    `keystroke ${JSON.stringify(query).padEnd(13)} ${fmt(warm.wall)} (cpu ${fmt(warm.cpu)})  ` +
      `plain ${fmt(plain.wall)}  ratio ${(warm.wall / plain.wall).toFixed(1).padStart(5)}  ` +
      `target <${WARM_TARGET_MS} ${verdict(warm.wall, WARM_TARGET_MS)}, ratio <=${WARM_RATIO_TARGET} ` +
      `${warm.wall / plain.wall <= WARM_RATIO_TARGET ? "ok" : "OVER"}  ` +
      `(${hits} hits; all keystrokes ${warm.every.toFixed(2)}; ` +
      `slowest when first typed ${typedAfterStart[query].toFixed(2)}, ` +
      `after the dictionary ${typedAfterDictionary[query].toFixed(2)})`,
  );
}

await server.close();
// The worker stays a while for edits that do not come here.
process.exit(0);
