import { describe, expect, it } from "vitest";
import { autoFolderColors, fnv1a32, folderPalette } from "./colors";
import { formatDateTime } from "./datetime";
import {
  compareTidy,
  cutNote,
  cutText,
  joinSecret,
  parseSecretSegments,
  splitSecret,
  tidyText,
} from "./text";

describe("tidyText", () => {
  it.each([
    ["你好 世界", "你好世界"],
    ["（ 你好 ）", "（你好）"],
    ["你好 ， 世界", "你好， 世界"],
    ["Hi ,there", "Hi, there"],
    ["价格 ：100", "价格：100"],
    ["a\n\n\n\n\n\nb", "a\n\nb"],
    ["a\r\nb\rc", "a\nb\nc"],
    ["  多个\t\u3000空白  ", "多个空白"],
    ["Note : ok", "Note: ok"],
    ["ratio 3 :1", "ratio 3 :1"],
    ["End .", "End."],
    ["v1 .2", "v1 .2"],
    ["《 书 》 很好", "《书》很好"],
    ["Yes!No?Maybe;ok", "Yes! No? Maybe; ok"],
    ["1,000", "1,000"],
  ])("tidies %j", (input, output) => {
    expect(tidyText(input)).toBe(output);
  });

  it.each([
    ["https://shop.example.com/p?ref=abc,def;x!y", "https://shop.example.com/p?ref=abc,def;x!y"],
    ["see www.example.com/a?ref=x,y for details", "see www.example.com/a?ref=x,y for details"],
    ["mail sales,team@example.com,today", "mail sales,team@example.com, today"],
    ["链接：https://example.com/路径?q=a,b", "链接：https://example.com/路径?q=a,b"],
    ["ftp://host/a,b  and  x", "ftp://host/a,b and x"],
  ])("leaves links and addresses in %j as they are", (input, output) => {
    expect(tidyText(input)).toBe(output);
    expect(tidyText(output)).toBe(output);
  });

  it("still spaces the text around a link", () => {
    expect(tidyText("Hi ,see https://a.example/?ref=x,y ,Thanks")).toBe(
      "Hi, see https://a.example/?ref=x,y, Thanks",
    );
  });
});

describe("compareTidy", () => {
  it.each([
    ["a", "b", "x", { status: "stale" }],
    ["a", "a", "   ", { status: "empty", message: "暂时无法生成，内容没有改动" }],
    [" a ", " a ", "a\n", { status: "unchanged", message: "已经很整齐了，没有需要改的地方" }],
    ["a", "a", " b ", { status: "replaced", text: "b" }],
  ])("input %j, current %j, result %j", (input, current, result, outcome) => {
    expect(compareTidy(input, current, result)).toEqual(outcome);
  });
});

describe("cutters and two-part notes", () => {
  it("counts code points", () => {
    expect(cutText("😀".repeat(12))).toBe("😀".repeat(10));
    expect(cutText("  abc  ", 2)).toBe("ab");
    expect(Array.from(cutNote("字".repeat(130))).length).toBe(120);
  });

  it.each([
    ["a\r\nb\nc", ["a", "b\nc"]],
    ["only", ["only", ""]],
    ["\nrest", ["", "rest"]],
  ])("splits %j", (text, pair) => {
    expect(splitSecret(text)).toEqual(pair);
  });

  it("joins and parses pairs", () => {
    expect(joinSecret(["a", "b"])).toBe("a\nb");
    const value = ["a", "b"];
    expect(parseSecretSegments(value)).toEqual(value);
    expect(parseSecretSegments(value)).not.toBe(value);
    expect(parseSecretSegments(["a"])).toBeUndefined();
    expect(parseSecretSegments("ab")).toBeUndefined();
  });
});

describe("folder colours", () => {
  it("hashes whole code points with FNV-1a", () => {
    expect(fnv1a32("")).toBe(2166136261);
    expect(fnv1a32("a")).toBe(0xe40c292c);
    // An astral character is one code point, not two surrogates.
    const h = Math.imul(2166136261 ^ 0x1f600, 16777619) >>> 0;
    expect(fnv1a32("😀")).toBe(h);
  });

  it("gives the same colours for the same set of names in any order", () => {
    const names = ["工作", "家", "  旅行 ", "家", "", "__proto__"];
    const a = autoFolderColors(names);
    const b = autoFolderColors([...names].reverse());
    expect([...a.keys()].sort()).toEqual(["__proto__", "家", "工作", "旅行"].sort());
    for (const [name, color] of a) expect(b.get(name)).toBe(color);
  });

  it("gives 20 names 20 distinct colours and repeats beyond", () => {
    const twenty = Array.from({ length: 20 }, (_, i) => "目录" + i);
    expect(new Set(autoFolderColors(twenty).values()).size).toBe(20);
    const many = autoFolderColors([...twenty, "多一个"]);
    expect(many.size).toBe(21);
    for (const color of many.values()) expect(folderPalette).toContain(color);
  });
});

describe("formatDateTime", () => {
  it("formats local time zero-padded", () => {
    expect(formatDateTime(new Date(2024, 2, 5, 9, 7).getTime())).toBe("2024-03-05 09:07");
    expect(formatDateTime(undefined)).toBe("");
    expect(formatDateTime(Number.NaN)).toBe("");
    expect(formatDateTime(1e20)).toBe("");
  });
});
