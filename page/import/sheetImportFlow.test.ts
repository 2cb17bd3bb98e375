import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import Papa from "papaparse";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { saveMessages } from "../vault/saveMessages";
import { KEY_VAULT } from "../storage/storageKeys";
import { createVaultStore } from "../vault/vaultStore";
import { REQUIRED_COLUMNS } from "./messages";
import { readSnippetSheet } from "./records";
import { previewSheetFile, saveSheetImport } from "./sheetImportFlow";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

class FullStorage extends MemoryStorage {
  full = false;
  override setItem(key: string, value: string): void {
    if (key === KEY_VAULT && this.full) {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    super.setItem(key, value);
  }
}

const table = Papa.unparse([
  REQUIRED_COLUMNS,
  ["t", "询盘接待", "问候", "打招呼", "Hello", "你好"],
  ["t", "售后", "退款", "道歉", "Sorry", "抱歉"],
]);

beforeEach(() => vi.stubGlobal("indexedDB", new IDBFactory()));
afterEach(() => vi.unstubAllGlobals());

describe("sheet import flow", () => {
  it("saves the previewed plan in one write, and a full storage changes nothing", async () => {
    const storage = new FullStorage();
    const store = createVaultStore({ storage, lifecycle: {} });
    expect((await store.loadVaultOnStart()).ok).toBe(true);
    const outcome = await previewSheetFile(
      new File([table], "t.csv"),
      store.currentVault().items,
      readSnippetSheet,
    );
    if (!outcome.ok) throw new Error(outcome.message);
    const { plan } = outcome.preview;
    expect(plan.importableCount).toBe(2);

    storage.full = true;
    const before = store.currentVault();
    expect(await saveSheetImport(store, plan)).toBe(saveMessages.storageFull);
    expect(store.currentVault()).toBe(before);

    storage.full = false;
    const writes = storage.writes.length;
    expect(await saveSheetImport(store, plan)).toBe("");
    expect(storage.writes.slice(writes).filter(([key]) => key === KEY_VAULT)).toHaveLength(1);
    expect(store.currentVault().items.map((item) => item.id)).toEqual(
      plan.items.map((item) => item.id),
    );
    expect(store.currentVault().folders.snippet).toContain("售后争议");
  });

  it.each([
    [new File(["x"], "a.numbers"), "仅支持 XLSX 和 CSV 文件"],
    [new File(["not a zip"], "a.xlsx"), "无法读取这个表格文件，请确认它是有效的 XLSX 文件"],
    [
      new File(["a,b\n1,2"], "a.csv"),
      "缺少必需列：标题、沟通阶段、具体场景、核心动作、英文即时消息、中文对照",
    ],
    [
      {
        name: "gone.csv",
        size: 3,
        arrayBuffer: () => Promise.reject(new Error("NotReadableError")),
      },
      "无法读取这份话术表格",
    ],
  ])("turns a bad pick into its message: %#", async (file, message) => {
    expect(await previewSheetFile(file, [], readSnippetSheet)).toEqual({ ok: false, message });
  });

  it("refuses a file above 20 MiB without reading it", async () => {
    const arrayBuffer = vi.fn();
    const file = { name: "big.xlsx", size: 20_971_521, arrayBuffer };
    expect(await previewSheetFile(file, [], readSnippetSheet)).toEqual({
      ok: false,
      message: "表格文件太大，请拆成几个小文件再导入",
    });
    expect(arrayBuffer).not.toHaveBeenCalled();
  });
});
