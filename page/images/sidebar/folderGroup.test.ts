import { describe, expect, it, vi } from "vitest";
import { FOLDER_NOT_SAVED, imageFolderBinding, type ImageFolderLibrary } from "./folderGroup";
import type { ImageMeta } from "../store/records";

const picture = (id: string, folder?: string): ImageMeta =>
  ({ id, title: id, createdAt: 1, ...(folder ? { folder } : {}) }) as ImageMeta;

function fakeLibrary(overrides: Partial<ImageFolderLibrary> = {}): ImageFolderLibrary {
  return {
    folders: [{ name: "截图", color: "#62C483" }, { name: "票据" }, { name: "空的" }],
    images: [picture("a", "截图"), picture("b", "截图"), picture("c", "票据"), picture("d")],
    createFolder: vi.fn(async (name: string) => name),
    renameFolder: vi.fn(async (_from: string, to: string) => to),
    deleteFolder: vi.fn(async () => true),
    setFolderColor: vi.fn(async () => true),
    reorderFolder: vi.fn(async () => {}),
    ...overrides,
  };
}

describe("imageFolderBinding", () => {
  it("lists the picture folders with their live counts and the gallery's colours", () => {
    const { group } = imageFolderBinding(fakeLibrary());
    expect(group).toMatchObject({
      kind: "image",
      title: "图片目录",
      unit: "张",
      nameMax: 20,
      sortable: true,
      autoColor: false,
    });
    expect(group.folders.map(({ name, count, locked }) => [name, count, locked])).toEqual([
      ["截图", 2, false],
      ["票据", 1, false],
      ["空的", 0, false],
    ]);
    expect(group.folders[0]!.color).toBe("#62C483");
    expect(group.folders[1]!.color).toMatch(/^#[0-9a-f]{6}$/i);
  });

  it("gives no folders while the library has not loaded", () => {
    const { group } = imageFolderBinding(fakeLibrary({ folders: [], images: undefined }));
    expect(group.folders).toEqual([]);
  });

  it.each([
    ["截图", -1, undefined],
    ["截图", 1, ["截图", "票据"]],
    ["空的", 1, undefined],
    ["票据", -1, ["票据", "截图"]],
    ["gone", 1, undefined],
  ] as const)("moves %s by %i as a reorder onto its neighbour", async (name, step, call) => {
    const library = fakeLibrary();
    await expect(imageFolderBinding(library).ops.move(name, step)).resolves.toBe("");
    if (call) expect(library.reorderFolder).toHaveBeenCalledWith(...call);
    else expect(library.reorderFolder).not.toHaveBeenCalled();
  });

  it("answers the library's own error text, or a general one when it gave none", async () => {
    const library = fakeLibrary({
      createFolder: vi.fn(async (_name: string, onError?: (text: string) => void) => {
        onError?.("目录名已存在");
        return undefined;
      }),
      deleteFolder: vi.fn(async () => false),
    });
    const { ops } = imageFolderBinding(library);
    await expect(ops.add("截图")).resolves.toBe("目录名已存在");
    await expect(ops.remove("票据")).resolves.toBe(FOLDER_NOT_SAVED);
    await expect(ops.rename("截图", "图")).resolves.toBe("");
    await expect(ops.color("票据", "#62C483")).resolves.toBe("");
    expect(library.setFolderColor).toHaveBeenCalledWith("票据", "#62C483", expect.any(Function));
  });
});
