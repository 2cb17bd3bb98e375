import { describe, expect, it } from "vitest";
import { narrowBlockNames, placeholderNames, splitPlaceholderText } from "./placeholders";
import { fillPlaceholders } from "../snippets/placeholders/fill";

describe("placeholder grammar", () => {
  it.each([
    ["Hi [ Name ], thanks", ["Name"], ["Name"]],
    ["Dear [Customer Name]", ["Customer Name"], ["Customer Name"]],
    ["Call [Tel (WhatsApp)]", ["Tel (WhatsApp)"], ["Tel (WhatsApp)"]],
    ["Ship to [street\ncity] soon", ["street\ncity"], []],
    ["empty [ ] and [] stay", [], []],
    ["[Name] and [name] and [NAME] and [Name]", ["Name"], ["Name", "name", "NAME"]],
    ["x [a [Name] y", ["a [Name"], ["Name"]],
    ["unclosed [Name and ] later", ["Name and"], ["Name and"]],
  ])("%j → wide %j, narrow %j", (text, wide, narrow) => {
    expect(placeholderNames(text)).toEqual(wide);
    expect(narrowBlockNames(text)).toEqual(narrow);
  });

  it("splits a text at its blocks, keeping blank blocks as text", () => {
    expect(splitPlaceholderText("Hi [ Name ], [ ] ok [Order]")).toEqual([
      { kind: "text", text: "Hi " },
      { kind: "block", name: "Name", raw: "[ Name ]" },
      { kind: "text", text: ", [ ] ok " },
      { kind: "block", name: "Order", raw: "[Order]" },
    ]);
  });
});

describe("fillPlaceholders", () => {
  it("replaces the whole block, spaces and brackets included, with the trimmed value", () => {
    expect(fillPlaceholders("Hi [ Name ], bye [Name].", { Name: "  Ann " })).toEqual({
      text: "Hi Ann, bye Ann.",
      missing: [],
    });
  });

  it("lists blank names as missing and leaves their blocks", () => {
    expect(fillPlaceholders("[A] [B] [C]", { A: "1", B: "   " })).toEqual({
      text: "1 [B] [C]",
      missing: ["B", "C"],
    });
  });

  it("inserts values literally and never fills them again", () => {
    const result = fillPlaceholders("[A] then [B]", { A: "[B] $& $1 $$", B: "b" });
    expect(result.text).toBe("[B] $& $1 $$ then b");
  });

  it("fills a case variant from its own value, else from the listed name", () => {
    expect(fillPlaceholders("[Name] [name]", { Name: "Ann" }).text).toBe("Ann Ann");
    expect(fillPlaceholders("[Name] [name]", { Name: "Ann", name: "Bo" }).text).toBe("Ann Bo");
  });

  it("treats names like object members as plain names", () => {
    expect(fillPlaceholders("[constructor] [__proto__]", {})).toEqual({
      text: "[constructor] [__proto__]",
      missing: ["constructor", "__proto__"],
    });
  });
});
