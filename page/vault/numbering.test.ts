import { describe, expect, it } from "vitest";
import {
  displaySnippetNumber,
  formatSnippetNumber,
  parseSnippetNumber,
  renumberSnippets,
} from "./numbering";
import type { VaultItem } from "./types";

const snippet = (id: string, snippetNumber?: string): VaultItem => ({
  id,
  kind: "snippet",
  label: id,
  secret: "",
  ...(snippetNumber === undefined ? {} : { snippetNumber }),
});

describe("snippet number texts", () => {
  it.each([
    [1, "QL-0001"],
    [12345, "QL-12345"],
    [0, "QL-0001"],
    [-4, "QL-0001"],
    [7.9, "QL-0007"],
    [Number.NaN, "QL-0001"],
    [Number.POSITIVE_INFINITY, "QL-0001"],
  ])("formats %s as %s", (n, text) => {
    expect(formatSnippetNumber(n)).toBe(text);
  });

  it.each<[unknown, number]>([
    ["QL-0001", 1],
    ["QL-12345", 12345],
    ["QL-0000", 0],
    ["ql-0001", 0],
    ["QL-", 0],
    ["QL-12a", 0],
    [" QL-0001", 0],
    ["QL-99999999999999999999", 0],
    [12, 0],
    [undefined, 0],
  ])("parses %j as %s", (value, n) => {
    expect(parseSnippetNumber(value)).toBe(n);
  });

  it.each<[unknown, string]>([
    ["QL-0001", "#001"],
    ["QL-1234", "#1234"],
    ["custom", "custom"],
    [undefined, ""],
  ])("shows %j as %j", (value, shown) => {
    expect(displaySnippetNumber(value)).toBe(shown);
  });
});

describe("renumberSnippets", () => {
  it("lets the first holder keep a contested number and numbers others above the highest", () => {
    const items = [
      snippet("a", "QL-0005"),
      snippet("b", "QL-0005"),
      snippet("c"),
      snippet("d", "bad"),
    ];
    const { items: result, nextSnippetNumber } = renumberSnippets(items, 1);
    expect(result.map((item) => item.snippetNumber)).toEqual([
      "QL-0005",
      "QL-0006",
      "QL-0007",
      "QL-0008",
    ]);
    expect(nextSnippetNumber).toBe(9);
    expect(result[0]).toBe(items[0]);
  });

  it("removes numbers from notes, also from items without a kind", () => {
    const note: VaultItem = { id: "n", label: "", secret: "", snippetNumber: "QL-0009" };
    const { items, nextSnippetNumber } = renumberSnippets([note, snippet("s")]);
    expect(items[0]).not.toHaveProperty("snippetNumber");
    expect(items[1]!.snippetNumber).toBe("QL-0001");
    expect(nextSnippetNumber).toBe(2);
  });

  it.each<[unknown, number]>([
    [0, 4],
    [-3, 4],
    [undefined, 4],
    ["10", 4],
    [2, 4],
    [20, 20],
    [Number.POSITIVE_INFINITY, 4],
  ])("with stored next %j gives the new snippet number %s", (next, expected) => {
    const { items, nextSnippetNumber } = renumberSnippets(
      [snippet("a", "QL-0003"), snippet("b")],
      next,
    );
    expect(parseSnippetNumber(items[1]!.snippetNumber)).toBe(expected);
    expect(nextSnippetNumber).toBe(expected + 1);
  });

  it("never reuses the number of a removed snippet while the next number survives", () => {
    const first = renumberSnippets([snippet("a"), snippet("b")], 1);
    const afterDelete = renumberSnippets([first.items[0]!, snippet("c")], first.nextSnippetNumber);
    expect(afterDelete.items[1]!.snippetNumber).toBe("QL-0003");
  });

  it("terminates with numbers at the end of the safe range", () => {
    const top = "QL-" + Number.MAX_SAFE_INTEGER;
    const { items } = renumberSnippets([snippet("a", top), snippet("b"), snippet("c")]);
    const numbers = items.map((item) => item.snippetNumber);
    expect(new Set(numbers).size).toBe(3);
    expect(numbers[0]).toBe(top);
  });
});
