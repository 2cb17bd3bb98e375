import { describe, expect, it } from "vitest";
import { imageMeta } from "../testing/imageMeta";
import {
  batchMessage,
  bulkTrashMessage,
  filterImages,
  imageFacts,
  imageFolderCounts,
  pastedImageTitle,
  shownImages,
  titleForFile,
  validImageFilter,
  type BatchResult,
} from "./gallery";
import { formatBytes } from "../store/storeOutcome";

const at = new Date(2026, 2, 4, 9, 5);
const pasted = "图片 03-04 09:05";

describe("titles of added files", () => {
  it.each([
    ["image.png", true, pasted],
    ["IMAGE.Jpeg_2", true, pasted],
    ["image.png", false, "image"],
    ["photo.final.jpg", false, "photo.final"],
    [".png", false, pasted],
    ["   ", false, pasted],
    ["dir.v2/shot", false, "dir.v2/shot"],
    ["  截图 1.webp ", true, "截图 1"],
  ])("%j (pasted %s) is titled %j", (name, isPasted, title) => {
    expect(titleForFile(name, isPasted, at)).toBe(title);
  });

  it("pads month, day, hour and minute to two digits", () => {
    expect(pastedImageTitle(new Date(2026, 10, 23, 18, 40))).toBe("图片 11-23 18:40");
  });
});

describe("batch messages", () => {
  const result = (fields: Partial<BatchResult>): BatchResult => ({
    added: 0,
    notAdded: 0,
    firstError: "",
    savedBytes: 0,
    failedCompressions: 0,
    lastNotice: "",
    ...fields,
  });
  it.each([
    [{ notAdded: 2, firstError: "图片太大，最多 10 MB" }, "图片太大，最多 10 MB"],
    [
      { added: 3, notAdded: 2, firstError: "图片太大，最多 10 MB" },
      "已添加 3 张，有 2 张没有添加：图片太大，最多 10 MB",
    ],
    [{ added: 1 }, "图片已加密保存"],
    [{ added: 1, lastNotice: "已经很小，保持原样" }, "图片已加密保存（已经很小，保持原样）"],
    [{ added: 4 }, "已添加 4 张图片"],
    [
      { added: 2, savedBytes: 2048, failedCompressions: 1 },
      "已添加 2 张图片，压缩省了 2 KB，有 1 张压缩没成功，已保存原图",
    ],
  ])("%j gives %j", (fields, message) => {
    expect(batchMessage(result(fields), formatBytes)).toBe(message);
  });

  it.each([
    [0, 2, "删除失败，图片没有改动"],
    [1, 0, "undo"],
    [3, 0, "已把 3 张图片移到回收站，可在回收站恢复"],
    [2, 1, "已移到回收站 2 张，有 1 张没有成功"],
    [1, 1, "已移到回收站 1 张，有 1 张没有成功"],
  ])("bulk trash of %i with %i failed", (trashed, failed, message) => {
    expect(bulkTrashMessage(trashed, failed)).toBe(message);
  });
});

describe("facts", () => {
  it.each([
    [{ width: 640, height: 320, size: 300 }, "640×320 · 1 KB"],
    [{ width: 0, height: 320, size: 1536 }, "2 KB"],
    [{ width: 10, height: 10, size: 1_048_575 }, "10×10 · 1024 KB"],
    [{ width: 10, height: 10, size: 1_048_576 }, "10×10 · 1.0 MB"],
    [{ width: 10, height: 10, size: 5_400_000 }, "10×10 · 5.1 MB"],
  ])("%j reads %j", (image, text) => {
    expect(imageFacts(image)).toBe(text);
  });
});

describe("filters", () => {
  const image = imageMeta;
  const folders = [{ name: "A" }, { name: "B" }];
  const live = [
    image("a1", { folder: "A", lastUsedAt: 5 }),
    image("gone", { folder: "Z" }),
    image("pin", { pinned: true, lastUsedAt: 9 }),
    image("b1", { folder: "B", pinned: true }),
    image("plain Shot"),
  ];

  it.each([
    ["all", ["a1", "gone", "pin", "b1", "plain Shot"]],
    ["pinned", ["pin", "b1"]],
    ["recent", ["pin", "a1"]],
    ["uncategorized", ["gone", "pin", "plain Shot"]],
    ["folder:A", ["a1"]],
  ])("%s", (filter, ids) => {
    expect(filterImages(live, filter, folders).map((entry) => entry.id)).toEqual(ids);
  });

  it.each([
    ["folder:A", "folder:A"],
    ["folder:Z", "all"],
    ["folder:a", "all"],
    ["nonsense", "all"],
    ["trash", "trash"],
  ])("%s is taken as %s", (filter, valid) => {
    expect(validImageFilter(filter, folders)).toBe(valid);
  });

  it("keeps at most 50 recent pictures", () => {
    const many = Array.from({ length: 60 }, (_, i) => image(`r${i}`, { lastUsedAt: i }));
    const recent = filterImages(many, "recent", []);
    expect(recent).toHaveLength(50);
    expect(recent[0]!.id).toBe("r59");
  });

  it.each([
    ["all", "", ["pin", "b1", "a1", "gone", "plain Shot"]],
    ["recent", "", ["pin", "a1"]],
    ["all", "  SHOT plain ", ["plain Shot"]],
    ["all", "a1 x", []],
  ])("shows %s searched for %j in order", (filter, query, ids) => {
    expect(shownImages(live, [], filter, query, folders).map((entry) => entry.id)).toEqual(ids);
  });

  it("counts live, unfiled, favourites and every folder", () => {
    const counts = imageFolderCounts(live, [...folders, { name: "C" }]);
    expect(counts).toMatchObject({ live: 5, unfiled: 3, pinned: 2 });
    expect([...counts.byFolder]).toEqual([
      ["A", 1],
      ["B", 1],
      ["C", 0],
    ]);
  });
});
