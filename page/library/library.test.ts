import { beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import type { VaultData, VaultItem } from "../vault/types";
import { applyLibrary } from "./apply";
import { libraryContent, pickContent, type SharedLibraryItem } from "./content";
import { exportLibrary } from "./exportFile";
import { contentText, cyrb53, libraryHash } from "./hash";
import { acceptCompanyVersion, keepMyVersion, mergeLibrary, sharedState } from "./merge";
import { parseLibrary, parseLibraryItem } from "./parse";
import { syncSummaryText } from "./summary";

const NOW = 1_700_000_000_000;

function company(id: string, secret = "Hello " + id, extra: Partial<SharedLibraryItem> = {}) {
  const item = parseLibraryItem({ id, label: "L " + id, secret, folder: "报价", ...extra });
  if (!item) throw new Error("bad fixture");
  return item;
}

let counter = 0;
const createId = () => "new-" + (counter += 1);

function merge(items: VaultItem[], list: SharedLibraryItem[], seen: string[] = []) {
  return mergeLibrary(items, list, 0, { now: NOW, seen, createId });
}

/** A vault that took `first` over, with its seen list. */
function synced(first: SharedLibraryItem[]) {
  const result = merge([], first);
  return { items: result.items, seen: result.seen };
}

function counters(result: ReturnType<typeof merge>) {
  const { added, updated, keptMine, retired, restored } = result.summary;
  return { added, updated, keptMine, retired, restored };
}

const zero = { added: 0, updated: 0, keptMine: 0, retired: 0, restored: 0 };

describe("libraryHash", () => {
  it("matches the published cyrb53 values", () => {
    expect(cyrb53("a")).toBe(7929297801672961);
    expect(cyrb53("revenue").toString(16)).toBe("1d85148d13f93a");
  });

  it("hashes a fixed JSON text of the content", () => {
    const content = libraryContent({
      id: "x",
      label: "中文\t标签",
      secret: "a\u0001b\u2028c\ud800",
      snippetMeta: {
        stage: "询盘接待",
        scene: 'q"\\',
        action: "",
        productGroups: ["睫毛"],
        rawProduct: "",
        placeholders: [],
        requiredInputs: [],
        usageNote: "",
        requiresVerification: true,
      },
    });
    const text = contentText(content);
    expect(text).toBe(
      '["中文\\t标签","a\\u0001b\u2028c\\ud800","","","q\\"\\\\","",["睫毛"],"","",[],[],"",true]',
    );
    expect(libraryHash(content)).toBe(cyrb53(text).toString(16));
  });
});

describe("parseLibrary", () => {
  it.each([
    ["a bare array", '[{"id":"a","label":"A","secret":"s"}]', ["a"], 0],
    [
      "a duplicate id (first wins) and invalid entries",
      JSON.stringify({
        items: [
          { id: "a", label: "A", secret: "first" },
          { id: "a", label: "A", secret: "second" },
          { id: 1, label: "N", secret: "s" },
          { id: "b", label: " ", secret: "s" },
          "text",
          null,
        ],
      }),
      ["a"],
      5,
    ],
  ])("reads %s", (_, text, ids, skipped) => {
    const parsed = parseLibrary(text);
    expect(parsed.items.map((item) => item.id)).toEqual(ids);
    expect(parsed.skipped).toBe(skipped);
    if (ids.length) expect(parsed.items[0]?.secret).not.toBe("second");
  });

  it.each(["not json", "{}", '{"items":{}}', "42", '"[]"'])("refuses %j", (text) => {
    expect(() => parseLibrary(text)).toThrow("这不是有效的公司话术库文件");
  });

  it("maps folders, falls back to the label as scene and fills lists", () => {
    const alias = parseLibraryItem({
      id: " x ",
      label: " Label ",
      secret: "Hi [Name]",
      chineseText: "你好 [城市]",
      folder: " 物流 ",
      rawProduct: "lash box",
      requiresVerification: "true",
      productGroups: [" ", 3],
      requiredInputs: [" a ", "", 1],
    });
    expect(alias).toMatchObject({
      id: "x",
      folder: "物流清关",
      scene: "Label",
      productGroups: ["睫毛", "包装/Logo"],
      placeholders: ["Name", "城市"],
      requiredInputs: ["a"],
      requiresVerification: false,
    });
    expect(parseLibraryItem({ id: "y", label: "L", secret: "s", folder: "Sales" })?.folder).toBe(
      "询盘接待",
    );
  });

  it("skips or refuses hostile documents cleanly", () => {
    let deep = "";
    for (let level = 0; level < 100_000; level += 1) deep += "[";
    expect(() => parseLibrary(deep)).toThrow("这不是有效的公司话术库文件");

    const proto = parseLibrary(
      '[{"__proto__":{"id":"p","label":"P","secret":"s"}},{"id":"__proto__","label":"L","secret":"s","folder":{"x":1}}]',
    );
    expect(proto.items.map((item) => item.id)).toEqual(["__proto__"]);
    expect(proto.skipped).toBe(1);
    expect(({} as Record<string, unknown>).id).toBeUndefined();

    const many = Array.from({ length: 20_000 }, (_, index) => ({
      id: "id" + index,
      label: "L",
      secret: "\ufffd text " + index,
    }));
    const parsed = parseLibrary(JSON.stringify(many));
    expect(parsed.items).toHaveLength(20_000);
    const result = merge([], parsed.items);
    expect(result.summary.added).toBe(20_000);
    expect(merge(result.items, parsed.items, result.seen).summary).toMatchObject(zero);
  });
});

describe("mergeLibrary", () => {
  const A = company("a");
  const A2 = company("a", "Hello a, changed");

  function edit(item: VaultItem): VaultItem {
    return { ...item, secret: "my own text", updatedAt: NOW + 5 };
  }

  // Each phrase state, reached from a vault that took A over.
  const states: Record<string, () => { items: VaultItem[]; seen: string[] }> = {
    untouched: () => synced([A]),
    edited: () => {
      const base = synced([A]);
      return { ...base, items: base.items.map(edit) };
    },
    pending: () => {
      const base = synced([A]);
      return { ...base, items: merge(base.items.map(edit), [A2], base.seen).items };
    },
    retired: () => {
      const base = synced([A]);
      return { ...base, items: merge(base.items, [], base.seen).items };
    },
    trashed: () => {
      const base = synced([A]);
      return { ...base, items: base.items.map((item) => ({ ...item, deletedAt: NOW })) };
    },
    deleted: () => ({ items: [], seen: synced([A]).seen }),
  };

  // company: same (A), changed (A2), reverted (A after A2), dropped ([]), back (A after []).
  it.each([
    ["untouched", "same", [A], zero],
    ["untouched", "changed", [A2], { ...zero, updated: 1 }],
    ["untouched", "dropped", [], { ...zero, retired: 1 }],
    ["edited", "same", [A], zero],
    ["edited", "changed", [A2], { ...zero, keptMine: 1 }],
    ["edited", "dropped", [], { ...zero, retired: 1 }],
    ["pending", "changed again", [A2], zero],
    ["pending", "reverted", [A], zero],
    ["pending", "dropped", [], { ...zero, retired: 1 }],
    ["retired", "dropped", [], zero],
    ["retired", "back", [A], { ...zero, restored: 1 }],
    ["retired", "back changed", [A2], { ...zero, restored: 1, updated: 1 }],
    ["trashed", "changed", [A2], zero],
    ["trashed", "dropped", [], zero],
    ["deleted", "same", [A], zero],
    ["deleted", "changed", [A2], zero],
  ] as const)("%s phrase, company %s", (state, _, list, expected) => {
    const start = states[state]!();
    const result = merge(start.items, [...list], start.seen);
    expect(counters(result)).toEqual(expected);
    expect(result.items).toHaveLength(start.items.length);
    // Syncing the same list again counts nothing.
    expect(counters(merge(result.items, [...list], result.seen))).toEqual(zero);
  });

  it("updates an untouched phrase in place, keeping its date, folder and stage", () => {
    const base = synced([A]);
    const moved = base.items.map((item) => ({ ...item, folder: "售后争议" }));
    const [item] = merge(moved, [A2], base.seen).items;
    expect(item).toMatchObject({ secret: A2.secret, updatedAt: NOW, folder: "售后争议" });
    expect(item?.snippetMeta?.stage).toBe("报价成交");
    expect(item?.shared).toEqual({ id: "a", baseHash: libraryHash(libraryContent(item!)) });
  });

  it("keeps an edit aside, drops it on a revert, and marks retired once", () => {
    const base = synced([A]);
    const pending = merge(base.items.map(edit), [A2], base.seen).items[0]!;
    expect(pending.secret).toBe("my own text");
    expect(pending.shared?.pending?.content.secret).toBe(A2.secret);
    expect(sharedState(pending)).toBe("update");
    const reverted = merge([pending], [A], base.seen).items[0]!;
    expect(reverted.shared).toEqual({ id: "a", baseHash: base.items[0]!.shared!.baseHash });
    const retired = merge([pending], [], base.seen).items[0]!;
    expect(retired.shared?.retired).toBe(true);
    expect(sharedState(retired)).toBe("update");
    expect(sharedState(merge(base.items, [], base.seen).items[0]!)).toBe("retired");
  });

  it("takes an edit that equals the new company version as the new base", () => {
    const base = synced([A]);
    const same = base.items.map((item) => ({ ...item, secret: A2.secret }));
    const result = merge(same, [A2], base.seen);
    expect(counters(result)).toEqual(zero);
    expect(result.items[0]?.shared).toEqual({ id: "a", baseHash: libraryHash(A2) });
  });

  it("creates new phrases with their whole content, first in file order", () => {
    const B = company("b", "Hi", { summary: "short", note: "n" });
    const old: VaultItem = { id: "mine", kind: "snippet", label: "m", secret: "m" };
    const result = merge([old], [B, A]);
    expect(result.items.map((item) => item.shared?.id ?? item.id)).toEqual(["b", "a", "mine"]);
    const born = result.items[0]!;
    expect(born).toMatchObject({
      kind: "snippet",
      color: "#ffcfa8",
      folder: "报价成交",
      pinned: false,
      createdAt: NOW,
      updatedAt: NOW,
      summary: "short",
    });
    expect(born.snippetMeta?.stage).toBe("报价成交");
    expect(libraryHash(libraryContent(born))).toBe(born.shared?.baseHash);
    expect(result.seen).toEqual(["b", "a"]);
    // A later company change updates it rather than keeping it aside.
    const B2 = company("b", "Hi again", { summary: "short", note: "n" });
    expect(counters(merge(result.items, [B2, A], result.seen))).toEqual({ ...zero, updated: 1 });
  });

  it("accepts keep the retired mark; keep makes the next change pending again", () => {
    const base = synced([A]);
    const pending = merge(base.items.map(edit), [A2], base.seen).items[0]!;
    const retiredPending = { ...pending, shared: { ...pending.shared!, retired: true } };

    const accepted = acceptCompanyVersion(retiredPending, NOW + 9);
    expect(accepted).toMatchObject({ secret: A2.secret, updatedAt: NOW + 9 });
    expect(accepted.shared).toEqual({ id: "a", baseHash: libraryHash(A2), retired: true });

    const kept = keepMyVersion(pending);
    expect(kept).toMatchObject({ secret: "my own text", updatedAt: NOW + 5 });
    expect(kept.shared).toEqual({ id: "a", baseHash: libraryHash(A2) });
    expect(counters(merge([kept], [A2], base.seen))).toEqual(zero);
    const A3 = company("a", "third version");
    expect(counters(merge([kept], [A3], base.seen))).toEqual({ ...zero, keptMine: 1 });

    const plain = base.items[0]!;
    expect(acceptCompanyVersion(plain, NOW)).toBe(plain);
    expect(keepMyVersion(plain)).toBe(plain);
  });
});

describe("syncSummaryText", () => {
  const summary = { at: 0, total: 9, skipped: 3, ...zero };
  it.each([
    [zero, "已是最新，没有变化"],
    [{ ...zero, restored: 1 }, "1 条重新启用"],
    [
      { added: 1, updated: 2, keptMine: 3, retired: 4, restored: 5 },
      "新增 1 条，更新 2 条，3 条你改过的保留了你的版本，4 条公司已停用，5 条重新启用",
    ],
  ])("%j", (counts, text) => {
    expect(syncSummaryText({ ...summary, ...counts })).toBe(text);
  });
});

describe("export and applyLibrary", () => {
  beforeEach(() => {
    vi.stubGlobal("localStorage", new MemoryStorage());
  });

  function memoryVault(initial: VaultData) {
    let data = initial;
    let fail = false;
    return {
      get data() {
        return data;
      },
      failNext() {
        fail = true;
      },
      async commitVault(change: (current: VaultData) => VaultData) {
        const next = change(data);
        if (fail) {
          fail = false;
          throw new Error("保存失败，数据没有变化");
        }
        data = next;
        return data;
      },
    };
  }

  const empty = (): VaultData => ({
    items: [],
    folders: { secret: [], snippet: [] },
    nextSnippetNumber: 1,
  });

  it("exports live snippets, and the export syncs into an empty vault once", async () => {
    const items: VaultItem[] = [
      {
        id: "own",
        kind: "snippet",
        label: "Own",
        secret: "Text [Name]",
        note: "note",
        summary: "sum",
        folder: "客户跟进",
        snippetMeta: {
          stage: "客户跟进",
          scene: "scene",
          action: "action",
          productGroups: ["睫毛", "胶水"],
          rawProduct: "lash glue",
          chineseText: "文字 [Name]",
          placeholders: ["Name"],
          requiredInputs: ["order"],
          usageNote: "usage",
          requiresVerification: true,
        },
      },
      { id: "blank", kind: "snippet", label: "B", secret: "  " },
      { id: "gone", kind: "snippet", label: "G", secret: "g", deletedAt: NOW },
      { id: "note", kind: "secret", label: "N", secret: "n" },
      { ...company("c"), kind: "snippet", shared: { id: "co-1", baseHash: "0" } },
    ];
    const text = exportLibrary(items, NOW);
    expect(text.endsWith("}\n")).toBe(true);
    const file = JSON.parse(text);
    expect(file).toMatchObject({ format: "quillet-shared-library", version: 1, updatedAt: NOW });
    expect(file.items.map((entry: { id: string }) => entry.id)).toEqual(["own", "co-1"]);
    // Every content field comes back out of the file as it went in.
    expect(pickContent(parseLibrary(text).items[0]!)).toEqual(libraryContent(items[0]!));
    expect(file.items[0].folder).toBe("客户跟进");
    expect(file.items[1].folder).toBe("报价成交");

    const vault = memoryVault(empty());
    const first = await applyLibrary(vault, text, () => NOW);
    expect(first).toMatchObject({ total: 2, added: 2, skipped: 0 });
    expect(vault.data.sharedSeen).toEqual(["own", "co-1"]);
    expect(vault.data.items[0]).toMatchObject({ secret: "Text [Name]", summary: "sum" });
    const again = await applyLibrary(vault, text, () => NOW + 1);
    expect(syncSummaryText(again)).toBe("已是最新，没有变化");
    expect(JSON.parse(localStorage.getItem("quillet.shared-library-last")!).at).toBe(NOW + 1);
  });

  it("changes nothing when the save fails or the text is no library", async () => {
    const vault = memoryVault(empty());
    vault.failNext();
    await expect(applyLibrary(vault, JSON.stringify([company("a")]))).rejects.toThrow(
      "保存失败，数据没有变化",
    );
    await expect(applyLibrary(vault, "<html>")).rejects.toThrow("这不是有效的公司话术库文件");
    expect(vault.data.items).toEqual([]);
    expect(localStorage.getItem("quillet.shared-library-last")).toBeNull();
  });
});
