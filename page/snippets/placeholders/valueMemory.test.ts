import { describe, expect, it } from "vitest";
import {
  forgetValue,
  parsePinnedValues,
  rememberValues,
  reorderValue,
  togglePinnedValue,
  valueOptions,
} from "./valueMemory";

describe("value memory", () => {
  it("keeps three values, newest first, dropping the oldest unpinned one", () => {
    const memory = { Order: ["c", "b", "a"] };
    expect(rememberValues(memory, { Order: " d " }, {})).toEqual({ Order: ["d", "c", "b"] });
    expect(rememberValues(memory, { Order: "a" }, {})).toEqual({ Order: ["a", "c", "b"] });
    expect(rememberValues(memory, { Order: "d" }, { Order: ["a"] })).toEqual({
      Order: ["d", "c", "a"],
    });
  });

  it("does not remember a new value over three pinned ones", () => {
    const pins = { Order: ["a", "b", "c"] };
    expect(rememberValues({ Order: ["a", "b", "c"] }, { Order: "d" }, pins)).toEqual({
      Order: ["a", "b", "c"],
    });
  });

  it("skips blank values and unpinned built-in options in any letter case", () => {
    expect(rememberValues({}, { Name: " friend ", Order: "  " }, {})).toEqual({});
    expect(rememberValues({}, { Name: "Friend" }, { Name: ["Friend"] })).toEqual({
      Name: ["Friend"],
    });
  });

  it("offers pins first, then remembered values that are not built-in options", () => {
    const memory = { Name: ["Ann", "Friend", "Bo", "Cy"] };
    expect(valueOptions(memory, {}, "Name")).toEqual(["Ann", "Bo", "Cy"]);
    expect(valueOptions(memory, { Name: ["Friend"] }, "Name")).toEqual(["Friend", "Ann", "Bo"]);
  });
});

describe("pinned values", () => {
  it("pins, unpins and refuses blank, fourth and overlong values", () => {
    const pinned = togglePinnedValue({}, {}, "Order", " A-1 ");
    expect(pinned).toEqual({
      memory: { Order: ["A-1"] },
      pins: { Order: ["A-1"] },
      result: "pinned",
    });

    const unpinned = togglePinnedValue(pinned.memory, pinned.pins, "Order", "A-1");
    expect(unpinned).toEqual({ memory: { Order: ["A-1"] }, pins: {}, result: "unpinned" });

    expect(togglePinnedValue({}, {}, "Order", "  ").result).toBe("empty");
    const full = { Order: ["a", "b", "c"] };
    expect(togglePinnedValue({}, full, "Order", "d")).toEqual({
      memory: {},
      pins: full,
      result: "full",
    });
    expect(togglePinnedValue({}, {}, "Order", "x".repeat(201)).result).toBe("too-long");
    expect(togglePinnedValue({}, {}, "Order", "好".repeat(200)).result).toBe("pinned");
  });

  it("forgets a value from memory and pins", () => {
    expect(forgetValue({ Order: ["a", "b"] }, { Order: ["a"] }, "Order", " a ")).toEqual({
      memory: { Order: ["b"] },
      pins: {},
    });
  });

  it("reorders within the same pinned state only", () => {
    const memory = { N: ["x", "y", "z", "w"] };
    const pins = { N: ["p"] };
    // Options: p, x, y. Moving y before x keeps the hidden values z and w.
    expect(reorderValue(memory, pins, "N", "y", "x")).toEqual({
      memory: { N: ["y", "x", "z", "w"] },
      pins: { N: ["p"] },
    });
    const twoPins = { N: ["p", "q"] };
    expect(reorderValue({}, twoPins, "N", "q", "p")).toEqual({
      memory: {},
      pins: { N: ["q", "p"] },
    });
    for (const [moved, target] of [
      ["x", "p"],
      ["x", "x"],
      ["z", "x"],
    ]) {
      expect(reorderValue(memory, pins, "N", moved, target)).toEqual({ memory, pins });
    }
  });

  it.each([
    [null, {}],
    ["not json", {}],
    ["[1,2]", {}],
    ["null", {}],
    ['"text"', {}],
    ['{"A":"x","B":[1,null,"  ","x"," x ","y","z","w"],"C":[]}', { B: ["x", "y", "z"] }],
    [JSON.stringify({ L: ["a".repeat(201), ` ${"b".repeat(200)} `] }), { L: ["b".repeat(200)] }],
    ['{"__proto__":["x"],"constructor":["y"]}', { ["__proto__"]: ["x"], constructor: ["y"] }],
  ])("parsePinnedValues(%j)", (stored, expected) => {
    const pins = parsePinnedValues(stored);
    expect(pins).toEqual(expected);
    expect(Object.getPrototypeOf(pins)).toBe(Object.prototype);
  });
});
