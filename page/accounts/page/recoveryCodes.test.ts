import { describe, expect, it } from "vitest";
import { checkRecoveryCodes, parseRecoveryCodes } from "./recoveryCodes";

describe("parseRecoveryCodes", () => {
  it.each([
    ["a,b；b\nc", ["a", "b", "c"]],
    [" x ;; y ,，\n\n z ", ["x", "y", "z"]],
    ["a\r\nA\na", ["a", "A"]],
    ["  \n ,", []],
  ])("%j", (text, codes) => {
    expect(parseRecoveryCodes(text)).toEqual(codes);
  });
});

describe("checkRecoveryCodes", () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => `code-${i}`);
  it.each([
    ["", ["a"], "请填写名称"],
    ["G", [], "请粘贴恢复码，一行一个"],
    ["G", many(50), ""],
    ["G", many(51), "最多 50 个恢复码"],
    ["G", ["😀".repeat(80)], ""],
    ["G", ["x".repeat(81)], "有一行太长了，看起来不是恢复码"],
  ])("name %j with %#", (name, codes, message) => {
    expect(checkRecoveryCodes(name, codes)).toBe(message);
  });
});
