import { describe, expect, it } from "vitest";
import { narrowBlockNames, placeholderNames, splitPlaceholderText } from "./placeholders";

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
