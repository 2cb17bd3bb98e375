// The page's import rule, checked over the source tree: `app/` may import anything; a feature
// imports the kit (`ui/`), `vault/`, `crypto/`, `bridge/` and other features only through their
// `index.ts`; `ui/` imports nothing outside itself; `vault/`, `crypto/` and `bridge/` import no
// feature, no `ui/` and no `app/`. Tests may also use another feature's `testing/` helpers.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const pageRoot = dirname(fileURLToPath(import.meta.url));
const BASE = new Set(["vault", "crypto", "bridge"]);
const KIT = "ui";
const ROOT = "app";
// Folders without code of their own.
const NOT_CODE = new Set(["styles"]);

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The page path an import names ("images/index.ts"), or null for a package or a file outside. */
function resolveImport(from: string, specifier: string): string | null {
  if (!specifier.startsWith(".")) return null;
  const target = resolve(dirname(from), specifier);
  if (relative(pageRoot, target).startsWith("..")) return null;
  for (const candidate of [
    target,
    target + ".ts",
    target + ".tsx",
    join(target, "index.ts"),
    join(target, "index.tsx"),
  ]) {
    try {
      if (statSync(candidate).isFile()) return relative(pageRoot, candidate).split(sep).join("/");
    } catch {
      // Not this form of the name.
    }
  }
  return relative(pageRoot, target).split(sep).join("/");
}

/** Why `file` (a page path) may not import `target`, or "" when it may. */
export function ruleBreak(file: string, target: string): string {
  const [fromFolder] = file.split("/");
  const [toFolder, ...rest] = target.split("/");
  if (rest.length === 0 || fromFolder === toFolder || fromFolder === ROOT) return "";
  if (fromFolder === KIT) return "the kit imports nothing outside ui/";
  if (toFolder === ROOT) return "nothing imports app/";
  if (BASE.has(fromFolder!)) {
    return BASE.has(toFolder!) ? "" : `${fromFolder}/ imports no feature and no ui/`;
  }
  if (toFolder === KIT || BASE.has(toFolder!)) return "";
  // A test may build its fixtures with another feature's test helpers.
  if (rest[0] === "testing" && /\.test\.tsx?$/.test(file)) return "";
  const index = rest.length === 1 && /^index\.tsx?$/.test(rest[0]!);
  return index ? "" : `another feature only through ${toFolder}/index.ts`;
}

function importsOf(path: string): string[] {
  const text = readFileSync(path, "utf8");
  return ts.preProcessFile(text, true, true).importedFiles.map((entry) => entry.fileName);
}

describe("the page's import rule", () => {
  it("holds for every import of the source tree", () => {
    const breaks: string[] = [];
    const top = readdirSync(pageRoot).filter(
      (name) => statSync(join(pageRoot, name)).isDirectory() && !NOT_CODE.has(name),
    );
    for (const folder of top) {
      for (const path of sourceFiles(join(pageRoot, folder))) {
        const file = relative(pageRoot, path).split(sep).join("/");
        for (const specifier of importsOf(path)) {
          const target = resolveImport(path, specifier);
          const why = target === null ? "" : ruleBreak(file, target);
          if (why !== "") breaks.push(`${file} -> ${specifier}: ${why}`);
        }
      }
    }
    expect(breaks).toEqual([]);
  });

  it("tells the allowed arrows from the broken ones", () => {
    const cases: [string, string, boolean][] = [
      ["app/App.tsx", "images/ImageGallery.tsx", true],
      ["images/ImageGallery.tsx", "ui/components/index.ts", true],
      ["images/ImageGallery.tsx", "vault/types.ts", true],
      ["backup/restore.ts", "images/index.ts", true],
      ["backup/restore.ts", "images/compressionKey.ts", false],
      ["snippets/list/ItemRow.tsx", "app/useHub.ts", false],
      ["ui/components/TabStrip.tsx", "snippets/index.ts", false],
      ["ui/components/TabStrip.tsx", "vault/types.ts", false],
      ["vault/samples.ts", "import/index.ts", false],
      ["crypto/accountLock.ts", "vault/text.ts", true],
      ["backup/flow.test.ts", "accounts/testing/records.ts", true],
      ["backup/flow.ts", "accounts/testing/records.ts", false],
    ];
    for (const [file, target, allowed] of cases) {
      expect(ruleBreak(file, target) === "", `${file} -> ${target}`).toBe(allowed);
    }
  });
});
