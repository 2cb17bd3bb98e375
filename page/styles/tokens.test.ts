import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const css = readFileSync(new URL("./tokens.css", import.meta.url), "utf8");

const declarations = (block: string) =>
  block
    .split(";")
    .map((d) => d.replace(/\/\*.*?\*\//gs, "").trim())
    .filter(Boolean)
    .map((d) => d.replace(/\s+/g, " "));

const darkBlocks = [...css.matchAll(/dark palette: begin \*\/(.*?)\/\* dark palette: end/gs)].map(
  (m) => declarations(m[1]),
);
const lightBlock = declarations(css.slice(css.indexOf(":root {") + 7, css.indexOf("@media")));

const TOKENS = [
  "bg",
  "sidebar",
  "card",
  "content",
  "fill",
  "hover",
  "line",
  "line-soft",
  "border",
  "ink",
  "ink-2",
  "ink-3",
  "muted",
  "accent",
  "accent-hover",
  "accent-soft",
  "accent-tint",
  "accent-ink",
  "star",
  "danger",
  "ring",
  "hit",
  "ok",
  "ok-bg",
  "danger-bg",
  "warn",
  "warn-bg",
];

describe("palette", () => {
  it("writes the dark rules twice, identically: under the system preference and for data-theme", () => {
    expect(darkBlocks).toHaveLength(2);
    expect(darkBlocks[0]).toEqual(darkBlocks[1]);
    expect(css).toMatch(
      /@media \(prefers-color-scheme: dark\) \{\s*:root:not\(\[data-theme="light"\]\) \{/,
    );
    expect(css).toMatch(/\n:root\[data-theme="dark"\] \{/);
  });

  it("declares all 27 colour tokens in both palettes", () => {
    for (const block of [lightBlock, darkBlocks[0]]) {
      const names = block.map((d) => d.split(":")[0]);
      for (const token of TOKENS) expect(names).toContain(`--${token}`);
    }
  });
});
