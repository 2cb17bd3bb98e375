import { describe, expect, it } from "vitest";
import { imageMeta } from "../testing/imageMeta";
import {
  activationOf,
  detailCardAfter,
  folderLabelOf,
  rowClassName,
  selectAllToggled,
  tileClassName,
  toggledId,
} from "./model";

const image = (id: string, folder?: string) =>
  imageMeta(id, folder !== undefined ? { folder } : {});

describe("a press on a picture", () => {
  it.each([
    [{ compact: true, bulk: true, inTrash: true }, "copy"],
    [{ compact: false, bulk: true, inTrash: false }, "select"],
    [{ compact: false, bulk: false, inTrash: false }, "expand"],
    [{ compact: false, bulk: false, inTrash: true }, "none"],
  ] as const)("%o → %s", (mode, expected) => {
    expect(activationOf(mode)).toBe(expected);
  });
});

describe("the detail card in the grid", () => {
  it.each([
    [-1, 10, -1],
    [0, 10, 3],
    [3, 10, 3],
    [4, 10, 7],
    [9, 10, 9],
    [8, 9, 8],
  ])("expanded %i of %i goes after tile %i", (index, count, after) => {
    expect(detailCardAfter(index, count)).toBe(after);
  });
});

describe("the selection", () => {
  it("toggles one id, keeping the others in their order", () => {
    expect(toggledId(["a", "b"], "c")).toEqual(["a", "b", "c"]);
    expect(toggledId(["a", "b", "c"], "b")).toEqual(["a", "c"]);
  });

  it("selects every shown picture, then none once all are", () => {
    const shown = [image("a"), image("b")];
    expect(selectAllToggled(["a"], shown)).toEqual(["a", "b"]);
    expect(selectAllToggled(["a", "b"], shown)).toEqual([]);
    expect(selectAllToggled([], [])).toEqual([]);
  });
});

it("names a picture's folder only while the folder exists", () => {
  const folders = [{ name: "产品图" }];
  expect(folderLabelOf(image("a", "产品图"), folders)).toBe("产品图");
  expect(folderLabelOf(image("a", "已删目录"), folders)).toBe("未分类");
  expect(folderLabelOf(image("a"), folders)).toBe("未分类");
});

it("builds tile and row classes from their state", () => {
  expect(tileClassName({ expanded: true, copied: true, checked: true })).toBe(
    "image-tile selected copied checked",
  );
  expect(tileClassName({ expanded: false, copied: false, checked: false })).toBe("image-tile");
  expect(rowClassName({ inTrash: true, expanded: false, copied: true, pinned: true })).toBe(
    "native-row image-row trash-row copied pinned",
  );
});
