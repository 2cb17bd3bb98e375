// The embedded page as the generator compresses it (brotli at its highest
// quality): every file, and what the start document loads before any dynamic
// import() runs (its scripts, module preloads and style sheets, and the static
// imports of those scripts, followed through).
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, posix, relative } from "node:path";
import zlib from "node:zlib";

const FIRST_LOAD_BUDGET = 260 * 1024;
const dist = process.argv[2] ?? "page-dist";

const TEXT = /\.(html|css|m?js|json|map|svg|txt|xml|webmanifest)$/;

function compressedSize(path, bytes) {
  return zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_MODE]: TEXT.test(path)
        ? zlib.constants.BROTLI_MODE_TEXT
        : zlib.constants.BROTLI_MODE_GENERIC,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const all = files(dist);
const sizes = new Map(
  all.map((path) => [
    "/" + relative(dist, path).split("\\").join("/"),
    { plain: statSync(path).size, brotli: compressedSize(path, readFileSync(path)) },
  ]),
);

// Static imports only: `import"./x.js"` and `from"./x.js"`, never `import("./x.js")`.
const STATIC_IMPORT = /(?:\bfrom\s*|\bimport\s*)["']([^"']+\.m?js)["']/g;
const DOCUMENT_REF = /<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g;

const firstLoad = new Set(["/index.html"]);
const pending = [];
for (const [, ref] of readFileSync(join(dist, "index.html"), "utf8").matchAll(DOCUMENT_REF)) {
  if (ref.startsWith("/")) pending.push(ref);
}
while (pending.length > 0) {
  const key = pending.pop();
  if (firstLoad.has(key) || !sizes.has(key)) continue;
  firstLoad.add(key);
  if (!/\.m?js$/.test(key)) continue;
  const text = readFileSync(join(dist, key), "utf8");
  for (const [, spec] of text.matchAll(STATIC_IMPORT)) {
    if (spec.startsWith(".")) pending.push(posix.join(posix.dirname(key), spec));
    else if (spec.startsWith("/")) pending.push(spec);
  }
}

const sum = (keys, field) => keys.reduce((total, key) => total + sizes.get(key)[field], 0);
const kb = (bytes) => (bytes / 1024).toFixed(1) + " kB";
const allKeys = [...sizes.keys()];
const firstKeys = [...firstLoad];
const total = sum(allKeys, "brotli");
const first = sum(firstKeys, "brotli");
console.log(
  `embedded page: ratio ${(total / sum(allKeys, "plain")).toFixed(3)} (${kb(total)} brotli in ${allKeys.length} files / built page ${kb(sum(allKeys, "plain"))})`,
);
console.log(
  `embedded first-load chunk: ratio ${(first / FIRST_LOAD_BUDGET).toFixed(2)} of its budget (${kb(first)} brotli in ${firstKeys.length} files / budget ${kb(FIRST_LOAD_BUDGET)})`,
);
