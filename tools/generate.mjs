#!/usr/bin/env node
// Turns the built page and config/ into C++ sources for the shell:
//   assets.cpp       every file of the page, brotli-compressed, in a sorted table
//   config_data.cpp  identity, content-security policy, permission table,
//                    icon pixels and the inline-script hashes of each document
// Usage: node tools/generate.mjs --page <page-dist> --config <config> --out <dir>
// Each step is a module of tools/generate/; outputs are rewritten only when their content
// changes, so an unchanged page does not recompile anything.

import path from "node:path";
import { readApp, readCapabilities } from "./generate/app-config.mjs";
import { assetsSource } from "./generate/assets-source.mjs";
import { configSource } from "./generate/config-source.mjs";
import { fail } from "./generate/fail.mjs";
import { renderIcons } from "./generate/icons.mjs";
import { writeIfChanged } from "./generate/output.mjs";
import { readAssets } from "./generate/page-assets.mjs";
import { documentHashes } from "./generate/script-hashes.mjs";

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (!["--page", "--config", "--out"].includes(name) || value === undefined) {
      fail(`usage: generate.mjs --page <dir> --config <dir> --out <dir> (bad argument ${name})`);
    }
    args[name.slice(2)] = path.resolve(value);
  }
  for (const name of ["page", "config", "out"]) {
    if (!args[name]) fail(`missing --${name}`);
  }
  return args;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const app = readApp(args.config);
  const capabilities = readCapabilities(args.config);
  const assets = readAssets(args.page);
  const docs = documentHashes(assets);
  const icons = renderIcons(args.config, app, args.out);

  writeIfChanged(path.join(args.out, "assets.cpp"), assetsSource(assets));
  writeIfChanged(
    path.join(args.out, "config_data.cpp"),
    configSource(app, capabilities, icons, docs),
  );

  const plain = assets.reduce((n, a) => n + a.plain.length, 0);
  const packed = assets.reduce((n, a) => n + a.compressed.length, 0);
  console.log(
    `generate: ${assets.length} assets, ${plain} -> ${packed} bytes; ` +
      `${capabilities.reduce((n, c) => n + c.grants.length, 0)} grants; ${icons.length} icon sizes`,
  );
}

main();
