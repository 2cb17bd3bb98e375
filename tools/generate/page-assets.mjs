// The built page's files, each read and compressed, in the order the shell looks them up by.
import fs from "node:fs";
import path from "node:path";
import { compress } from "./brotli.mjs";
import { fail } from "./fail.mjs";

function listFiles(root) {
  const found = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile()) found.push(full);
    }
  };
  walk(root);
  return found;
}

function urlPathOf(root, file) {
  return "/" + path.relative(root, file).split(path.sep).join("/");
}

const TEXT_EXTENSIONS = new Set([
  ".html",
  ".htm",
  ".css",
  ".js",
  ".mjs",
  ".json",
  ".map",
  ".svg",
  ".txt",
  ".xml",
  ".webmanifest",
]);

// Byte-wise order, the same order std::string_view comparison uses.
function byteOrder(a, b) {
  return Buffer.compare(Buffer.from(a, "utf8"), Buffer.from(b, "utf8"));
}

export function readAssets(pageDir) {
  if (!fs.existsSync(path.join(pageDir, "index.html"))) {
    fail(`${pageDir}/index.html not found: build the page first (npm run build)`);
  }
  return listFiles(pageDir)
    .map((file) => {
      const plain = fs.readFileSync(file);
      const key = urlPathOf(pageDir, file);
      const ext = path.extname(file).toLowerCase();
      return { key, file, plain, compressed: compress(plain, TEXT_EXTENSIONS.has(ext)) };
    })
    .sort((a, b) => byteOrder(a.key, b.key));
}
