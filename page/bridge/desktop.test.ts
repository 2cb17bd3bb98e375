// The shell's bridge script (src/main/bridge.js) defines the object that `QuilletDesktop` types:
// a member added on one side only fails here. The script runs in a bare context whose shell and
// document do nothing; the interface is read from this folder's source.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { runInNewContext } from "node:vm";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const bridgeScript = join(here, "../../src/main/bridge.js");

function bridgeObjectKeys(): string[] {
  const idle = () => Promise.resolve();
  const listener = { addEventListener: () => {} };
  const context: Record<string, unknown> = {
    __quilletShell: { invoke: idle, listen: idle },
    document: listener,
    window: listener,
  };
  runInNewContext(readFileSync(bridgeScript, "utf8"), context);
  return Object.keys(context.quilletDesktop as object);
}

function interfaceMembers(file: string, name: string): string[] {
  const source = ts.createSourceFile(file, readFileSync(file, "utf8"), ts.ScriptTarget.Latest);
  const declaration = source.statements.find(
    (node): node is ts.InterfaceDeclaration =>
      ts.isInterfaceDeclaration(node) && node.name.text === name,
  );
  if (!declaration) throw new Error(`no interface ${name} in ${file}`);
  return declaration.members.map((member) => {
    if (!member.name || !ts.isIdentifier(member.name)) throw new Error("unnamed member");
    return member.name.text;
  });
}

describe("the desktop bridge", () => {
  it("defines exactly the members QuilletDesktop types", () => {
    const typed = interfaceMembers(join(here, "desktop.ts"), "QuilletDesktop");
    expect(bridgeObjectKeys().sort()).toEqual(typed.sort());
  });
});
