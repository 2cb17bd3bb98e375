import { describe, expect, it } from "vitest";
import { productGroupsOf } from "./products";

describe("productGroupsOf", () => {
  it.each([
    ["Mink LASH + box", ["睫毛", "包装/Logo"]],
    ["lash box", ["睫毛", "包装/Logo"]],
    ["全部睫毛", ["睫毛", "通用"]],
    ["Raw Hair bundles, UPS tracking, Alibaba", ["假发/发束", "物流/清关", "平台"]],
    ["DHL 发货，全部产品", ["物流/清关", "通用"]],
    ["", ["通用"]],
    ["something else", ["通用"]],
  ])("%s", (text, groups) => {
    expect(productGroupsOf(text)).toEqual(groups);
  });
});
