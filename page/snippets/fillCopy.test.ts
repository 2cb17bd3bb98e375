import { describe, expect, it } from "vitest";
import { emptySnippetMeta, type VaultItem } from "../vault/types";
import { initialFillState } from "./placeholders/fill";
import { decideFillAndCopy } from "./fillCopy";

const greeting: VaultItem = {
  id: "g",
  kind: "snippet",
  label: "Greeting",
  secret: "Hi [Name], order [Order] ships today.",
  snippetMeta: {
    ...emptySnippetMeta(),
    placeholders: ["Name", "Order"],
    chineseText: "你好 [Name]",
  },
};

describe("fill and copy", () => {
  it("asks for missing values first", () => {
    const state = initialFillState(greeting, {});
    const decision = decideFillAndCopy({ item: greeting, state });
    expect(decision).toMatchObject({
      action: "missing",
      names: ["Order"],
      message: "先填写：Order",
    });
  });

  it("asks to confirm remembered values once, then copies the filled text", () => {
    const state = initialFillState(greeting, { Order: "A-17" });
    const first = decideFillAndCopy({ item: greeting, state });
    expect(first).toMatchObject({
      action: "confirm",
      message: "带入了上次的Order（A-17），确认没错再复制一次",
    });
    if (first.action !== "confirm") throw new Error("unreachable");
    expect(first.state.remembered).toEqual([]);
    const second = decideFillAndCopy({ item: greeting, state: first.state });
    expect(second).toMatchObject({ action: "copy", text: "Hi Friend, order A-17 ships today." });
  });

  it("counts a just-picked value as confirmed", () => {
    const state = initialFillState(greeting, { Order: "A-17", Name: "Ann" });
    const decision = decideFillAndCopy({
      item: greeting,
      state,
      values: { ...state.values, Name: "Lovely" },
      justSet: "Name",
    });
    expect(decision).toMatchObject({ action: "confirm", names: ["Order"] });
  });

  it("ignores remembered names that the chosen language's text lacks", () => {
    const state = { ...initialFillState(greeting, { Order: "A-17" }), language: "zh" as const };
    expect(decideFillAndCopy({ item: greeting, state })).toMatchObject({
      action: "copy",
      text: "你好 Friend",
    });
  });

  it("does nothing for an empty text and never asks for an item without snippet data", () => {
    const plain: VaultItem = { id: "p", kind: "snippet", label: "P", secret: "Dear [Name]" };
    const zh = { ...initialFillState(plain, {}), language: "zh" as const };
    expect(decideFillAndCopy({ item: plain, state: zh })).toEqual({ action: "nothing" });
    const en = initialFillState(plain, {});
    expect(decideFillAndCopy({ item: plain, state: en })).toMatchObject({
      action: "copy",
      text: "Dear [Name]",
    });
  });
});
