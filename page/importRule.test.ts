// The page's import rule, checked over the source tree: `app/` may import anything; a feature
// imports the kit (`ui/`), the base (`storage/`, `vault/`, `crypto/`, `bridge/`) and other
// features only through their `index.ts`; `ui/` imports nothing outside itself; the base imports
// no feature, no `ui/` and no `app/`. Tests may also use another feature's `testing/` helpers.
// Between the top folders the imports point one way: no folder reaches itself through others.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const pageRoot = dirname(fileURLToPath(import.meta.url));
const BASE = new Set(["storage", "vault", "crypto", "bridge"]);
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

/** Every import of the source tree, from its page path to the page path it names. */
function sourceImports(): { file: string; specifier: string; target: string | null }[] {
  const top = readdirSync(pageRoot).filter(
    (name) => statSync(join(pageRoot, name)).isDirectory() && !NOT_CODE.has(name),
  );
  return top.flatMap((folder) =>
    sourceFiles(join(pageRoot, folder)).flatMap((path) => {
      const file = relative(pageRoot, path).split(sep).join("/");
      return importsOf(path).map((specifier) => ({
        file,
        specifier,
        target: resolveImport(path, specifier),
      }));
    }),
  );
}

/**
 * The loops of a graph given by its arrows: each set of nodes that reach one another, named by
 * its nodes in order ("a <-> b <-> c").
 */
function loopsOf(arrows: ReadonlyMap<string, ReadonlySet<string>>): string[] {
  const reach = (from: string): Set<string> => {
    const seen = new Set<string>();
    const next = [from];
    while (next.length > 0) {
      for (const to of arrows.get(next.pop()!) ?? []) {
        if (!seen.has(to)) {
          seen.add(to);
          next.push(to);
        }
      }
    }
    return seen;
  };
  const reached = new Map([...arrows.keys()].map((node) => [node, reach(node)]));
  const loops = new Set<string>();
  for (const [node, from] of reached) {
    const loop = [...from].filter((other) => reached.get(other)?.has(node)).sort();
    if (loop.length > 1) loops.add(loop.join(" <-> "));
  }
  return [...loops].sort();
}

describe("the page's import rule", () => {
  const imports = sourceImports();

  it("holds for every import of the source tree", () => {
    const breaks: string[] = [];
    for (const { file, specifier, target } of imports) {
      const why = target === null ? "" : ruleBreak(file, target);
      if (why !== "") breaks.push(`${file} -> ${specifier}: ${why}`);
    }
    expect(breaks).toEqual([]);
  });

  it("leaves no loop between the top folders", () => {
    const arrows = new Map<string, Set<string>>();
    // One import per arrow, to show where a loop closes.
    const firstImport = new Map<string, string>();
    for (const { file, specifier, target } of imports) {
      const from = file.split("/")[0]!;
      const to = target?.includes("/") ? target.split("/")[0]! : undefined;
      if (to === undefined || to === from) continue;
      if (!arrows.has(from)) arrows.set(from, new Set());
      arrows.get(from)!.add(to);
      if (!firstImport.has(`${from} -> ${to}`))
        firstImport.set(`${from} -> ${to}`, `${file} -> ${specifier}`);
    }
    const loops = loopsOf(arrows);
    const inLoops = [...firstImport]
      .filter(([arrow]) => {
        const [from, to] = arrow.split(" -> ");
        return loops.some(
          (loop) => loop.split(" <-> ").includes(from!) && loop.split(" <-> ").includes(to!),
        );
      })
      .map(([, example]) => example);
    expect(loops, inLoops.join("\n")).toEqual([]);
  });

  it("finds the loops of a small graph", () => {
    const graph = (arrows: [string, string][]) => {
      const map = new Map<string, Set<string>>();
      for (const [from, to] of arrows) map.set(from, (map.get(from) ?? new Set()).add(to));
      return map;
    };
    expect(
      loopsOf(
        graph([
          ["a", "b"],
          ["b", "c"],
        ]),
      ),
    ).toEqual([]);
    expect(
      loopsOf(
        graph([
          ["a", "b"],
          ["b", "a"],
          ["b", "c"],
        ]),
      ),
    ).toEqual(["a <-> b"]);
    expect(
      loopsOf(
        graph([
          ["c", "a"],
          ["a", "b"],
          ["b", "c"],
          ["d", "e"],
          ["e", "d"],
          ["c", "d"],
        ]),
      ),
    ).toEqual(["a <-> b <-> c", "d <-> e"]);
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
      ["crypto/accountLock.ts", "storage/storageKeys.ts", true],
      ["storage/writeGate.ts", "images/index.ts", false],
      ["backup/flow.test.ts", "accounts/testing/records.ts", true],
      ["backup/flow.ts", "accounts/testing/records.ts", false],
    ];
    for (const [file, target, allowed] of cases) {
      expect(ruleBreak(file, target) === "", `${file} -> ${target}`).toBe(allowed);
    }
  });
});
