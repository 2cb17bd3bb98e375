import { describe, expect, it } from "vitest";
import { buildVault } from "../vault/document";
import { standardStageMessage } from "../vault/stages";
import type { VaultData, VaultItem } from "../vault/types";
import { executeCommand, runCommand, summarizeSnippet } from "./execute";
import { parseSecretExport } from "./parse";
import { parseSecretReference, secretReference } from "./secretReference";
import { shapeOf } from "./textShape";
import { AutomationCommandError } from "./types";

const NOW = 1_800_000_000_000;
const helpers = { createId: () => "new-id", now: () => NOW };

const meta = {
  stage: "询盘接待",
  scene: "开场",
  action: "",
  productGroups: ["bags"],
  rawProduct: "",
  chineseText: "你好",
  placeholders: ["name"],
  requiredInputs: [],
  usageNote: "",
  requiresVerification: false,
};

const fixtureItems: VaultItem[] = [
  {
    id: "s1",
    kind: "snippet",
    label: "Hello",
    secret: "Hi there {name}",
    summary: "greet",
    note: "old note",
    folder: "询盘接待",
    snippetNumber: "QL-0001",
    snippetMeta: meta,
    updatedAt: 10,
  },
  {
    id: "s2",
    kind: "snippet",
    label: "Sample",
    secret: "Sample text",
    note: "sample note",
    folder: "产品样品",
    snippetNumber: "QL-0002",
    updatedAt: 20,
  },
  { id: "s3", kind: "snippet", label: "Loose", secret: "No folder", snippetNumber: "QL-0003" },
  {
    id: "s4",
    kind: "snippet",
    label: "Gone",
    secret: "Trashed",
    folder: "询盘接待",
    snippetNumber: "QL-0004",
    deletedAt: 5,
  },
  { id: "n1", kind: "secret", label: "Key", secret: "abc", folder: "工作", updatedAt: 30 },
  { id: "n2", label: "Pair", secret: "ab\ncd", secretSegments: ["ab", "cd"], updatedAt: 40 },
  { id: "n3", kind: "secret", label: "Old", secret: "x", deletedAt: 6 },
];

const fixture = (): VaultData => buildVault(fixtureItems, undefined, 5);

function refusal(run: () => unknown): { code: string; message: string } | undefined {
  try {
    run();
  } catch (error) {
    if (error instanceof AutomationCommandError)
      return { code: error.code, message: error.message };
    throw error;
  }
  return undefined;
}

const run = (command: unknown, data = fixture()) => executeCommand(data, command, helpers);
const itemOf = (data: VaultData, id: string) => data.items.find((item) => item.id === id);

describe("validation and lookup failures", () => {
  const ref = (id: string) => secretReference(id);
  it.each<[string, unknown, string, string]>([
    ["an array", [], "INVALID_COMMAND", "命令必须是 JSON 对象"],
    ["null", null, "INVALID_COMMAND", "命令必须是 JSON 对象"],
    ["a text", "status", "INVALID_COMMAND", "命令必须是 JSON 对象"],
    ["a number", 7, "INVALID_COMMAND", "命令必须是 JSON 对象"],
    ["no action", {}, "INVALID_ACTION", "不支持的命令"],
    ["an action that is no text", { action: 1 }, "INVALID_ACTION", "不支持的命令"],
    ["an inherited name", { action: "constructor" }, "INVALID_ACTION", "不支持的命令"],
    ["the export", { action: "secret-export" }, "INVALID_ACTION", "不支持的命令"],
    ["status plus x", { action: "status", x: 1 }, "UNSUPPORTED_FIELD", "不支持的字段 x"],
    ["member order", { action: "status", b: 1, a: 2 }, "UNSUPPORTED_FIELD", "不支持的字段 b"],
    ["no number", { action: "get" }, "INVALID_NUMBER", "编号不能为空"],
    ["number 7", { action: "get", number: 7 }, "INVALID_NUMBER", "编号不能为空"],
    [
      "three digits",
      { action: "get", number: "QL-001" },
      "INVALID_NUMBER",
      "编号格式必须是 QL-0001",
    ],
    ["no title", { action: "add", content: "x" }, "INVALID_FIELD", "title 必须是文本"],
    ["no content", { action: "add", title: "t" }, "INVALID_FIELD", "content 必须是文本"],
    [
      "a null summary",
      { action: "add", title: "t", content: "c", summary: null },
      "INVALID_FIELD",
      "summary 必须是文本",
    ],
    ["a blank title", { action: "add", title: "  ", content: "c" }, "EMPTY_TITLE", "标题不能为空"],
    [
      "blank content",
      { action: "add", title: "t", content: " \n" },
      "EMPTY_CONTENT",
      "英文内容不能为空",
    ],
    [
      "an alias folder",
      { action: "add", title: "t", content: "c", folder: "开发" },
      "INVALID_FOLDER",
      standardStageMessage,
    ],
    [
      "an empty folder",
      { action: "add", title: "t", content: "c", folder: "" },
      "INVALID_FOLDER",
      standardStageMessage,
    ],
    [
      "move without folder",
      { action: "move", number: "QL-0001" },
      "INVALID_FIELD",
      "folder 必须是文本",
    ],
    [
      "confirmed as text",
      { action: "delete", number: "QL-0001", confirmed: "true" },
      "CONFIRM_REQUIRED",
      "请确认删除后再执行",
    ],
    [
      "update with the number only",
      { action: "update", number: "QL-0001" },
      "NO_CHANGES",
      "请至少提供一个要修改的字段",
    ],
    [
      "update of a title to blanks",
      { action: "update", number: "QL-0001", title: " " },
      "EMPTY_TITLE",
      "标题不能为空",
    ],
    ["a query that is no text", { action: "list", query: 3 }, "INVALID_FIELD", "query 必须是文本"],
    [
      "verify without candidate",
      { action: "secret-verify", reference: "quillet://secret/n1" },
      "INVALID_FIELD",
      "candidate 必须是文本",
    ],
    ["an unknown number", { action: "get", number: "QL-0099" }, "NOT_FOUND", "未找到话术 QL-0099"],
    [
      "a trashed snippet",
      { action: "update", number: "ql-0004", title: "x" },
      "NOT_FOUND",
      "未找到话术 QL-0004",
    ],
    [
      "a trashed secret",
      { action: "secret-get", reference: ref("n3") },
      "NOT_FOUND",
      "未找到对应的秘密",
    ],
    [
      "a snippet's id as secret",
      { action: "secret-get", reference: ref("s1") },
      "NOT_FOUND",
      "未找到对应的秘密",
    ],
    [
      "a lower-case escape",
      { action: "secret-get", reference: "quillet://secret/%6e1" },
      "INVALID_SECRET_REFERENCE",
      "秘密引用格式无效",
    ],
  ])("%s", (_name, command, code, message) => {
    expect(refusal(() => run(command))).toEqual({ code, message });
  });

  it.each<[string, unknown, string, string]>([
    ["an array", [], "INVALID_COMMAND", "命令必须是 JSON 对象"],
    [
      "a 7-character password",
      { action: "secret-export", password: "1234567", confirmed: true },
      "INVALID_PASSWORD",
      "备份密码至少需要 8 个字符",
    ],
    [
      "no confirmation",
      { action: "secret-export", password: "12345678" },
      "CONFIRM_REQUIRED",
      "导出秘密前必须明确确认",
    ],
    [
      "an extra member before a short password",
      { action: "secret-export", x: 1, password: "1" },
      "UNSUPPORTED_FIELD",
      "不支持的字段 x",
    ],
    [
      "a password that is no text",
      { action: "secret-export", password: 12345678, confirmed: true },
      "INVALID_FIELD",
      "password 必须是文本",
    ],
  ])("export: %s", (_name, command, code, message) => {
    expect(refusal(() => parseSecretExport(command))).toEqual({ code, message });
  });

  it("export: other actions pass through, a valid request keeps its password untrimmed", () => {
    expect(parseSecretExport({ action: "status", x: 1 })).toBeUndefined();
    expect(
      parseSecretExport({ action: "secret-export", password: " 1234567", confirmed: true }),
    ).toEqual({
      password: " 1234567",
      confirmed: true,
    });
  });
});

describe("secret references", () => {
  it.each([
    ["a b", "quillet://secret/a%20b"],
    ["中文", "quillet://secret/%E4%B8%AD%E6%96%87"],
    ["!*'()~", "quillet://secret/!*'()~"],
    ["x-y_z.1", "quillet://secret/x-y_z.1"],
  ])("%j round-trips as %s", (id, reference) => {
    expect(secretReference(id)).toBe(reference);
    expect(parseSecretReference(reference)).toBe(id);
  });

  it.each([
    ["lower-case hex", "quillet://secret/%e4%b8%ad%e6%96%87"],
    ["an escape that is not needed", "quillet://secret/%41"],
    ["a missing escape", "quillet://secret/a b"],
    ["a slash", "quillet://secret/a/b"],
    ["a question mark", "quillet://secret/a?b"],
    ["a hash", "quillet://secret/a#b"],
    ["nothing after the prefix", "quillet://secret/"],
    ["an empty text", ""],
    ["a broken escape", "quillet://secret/%E4"],
    ["another prefix", "quillet://secrets/abc"],
  ])("refuses %s", (_name, reference) => {
    expect(refusal(() => parseSecretReference(reference))).toEqual({
      code: "INVALID_SECRET_REFERENCE",
      message: "秘密引用格式无效",
    });
  });

  it("refuses to name an empty id", () => {
    expect(refusal(() => secretReference(""))).toEqual({
      code: "INVALID_SECRET_REFERENCE",
      message: "秘密引用不能为空",
    });
  });
});

describe("execution", () => {
  it("status counts live snippets; get finds a lower-case number with blanks", () => {
    expect(run({ action: "status" })).toMatchObject({
      changed: false,
      result: { action: "status", ready: true, snippetCount: 3 },
    });
    const got = run({ action: "get", number: " ql-0001 " });
    expect(got.result).toEqual({
      action: "get",
      item: summarizeSnippet(itemOf(fixture(), "s1")!, true),
    });
  });

  it("summaries keep their field order, with content and meta only when asked", () => {
    const item = itemOf(fixture(), "s1")!;
    expect(Object.keys(summarizeSnippet(item, true))).toEqual([
      "number",
      "title",
      "content",
      "chineseText",
      "summary",
      "folder",
      "pinned",
      "updatedAt",
      "meta",
    ]);
    expect(summarizeSnippet(item, false)).toEqual({
      number: "QL-0001",
      title: "Hello",
      summary: "greet",
      folder: "询盘接待",
      pinned: false,
      updatedAt: 10,
    });
    expect(summarizeSnippet(itemOf(fixture(), "s2")!, true)).toMatchObject({
      summary: "sample note",
      chineseText: "",
    });
  });

  it("add without Chinese text or folder lands in the first stage without meta, in front", () => {
    const { data, changed, result } = run({
      action: "add",
      title: " New ",
      content: " Body ",
      summary: " sum ",
    });
    expect(changed).toBe(true);
    expect(data.items[0]).toEqual({
      id: "new-id",
      kind: "snippet",
      label: "New",
      secret: " Body ",
      note: "sum",
      summary: "sum",
      color: "#ffcfa8",
      folder: "询盘接待",
      createdAt: NOW,
      updatedAt: NOW,
      snippetNumber: "QL-0005",
    });
    expect(result).toMatchObject({ action: "add", item: { number: "QL-0005", content: " Body " } });
    expect(data.nextSnippetNumber).toBe(6);
  });

  it("add with Chinese text and a folder gives a blank meta on that stage", () => {
    const { data } = run({
      action: "add",
      title: "t",
      content: "c",
      folder: " 报价成交 ",
      chineseText: " 你好 ",
    });
    expect(data.items[0]).toMatchObject({ folder: "报价成交", note: "", summary: "" });
    expect(data.items[0].snippetMeta).toEqual({
      stage: "报价成交",
      scene: "",
      action: "",
      productGroups: [],
      rawProduct: "",
      chineseText: " 你好 ",
      placeholders: [],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    });
  });

  it("update of the summary leaves the note; Chinese text on a snippet without meta makes one", () => {
    const summary = run({ action: "update", number: "QL-0001", summary: " new " });
    expect(itemOf(summary.data, "s1")).toMatchObject({
      summary: "new",
      note: "old note",
      updatedAt: NOW,
      snippetMeta: meta,
    });
    const chinese = run({ action: "update", number: "QL-0002", chineseText: "样品" });
    expect(itemOf(chinese.data, "s2")!.snippetMeta).toMatchObject({
      stage: "产品样品",
      chineseText: "样品",
      scene: "",
    });
    const moved = run({ action: "update", number: "QL-0001", folder: "客户跟进", title: "Hi" });
    expect(itemOf(moved.data, "s1")).toMatchObject({
      label: "Hi",
      folder: "客户跟进",
      snippetMeta: { ...meta, stage: "客户跟进" },
    });
    expect(moved.result).toMatchObject({
      action: "update",
      item: { number: "QL-0001", title: "Hi" },
    });
  });

  it("move sets the stage of a meta and creates none", () => {
    const bare = run({ action: "move", number: "QL-0002", folder: "报价成交" });
    expect(itemOf(bare.data, "s2")).not.toHaveProperty("snippetMeta");
    expect(itemOf(bare.data, "s2")).toMatchObject({ folder: "报价成交", updatedAt: NOW });
    const withMeta = run({ action: "move", number: "QL-0001", folder: "报价成交" });
    expect(itemOf(withMeta.data, "s1")!.snippetMeta!.stage).toBe("报价成交");
  });

  it("delete trashes, and a second delete of the number is not found", () => {
    const first = run({ action: "delete", number: "ql-0002", confirmed: true });
    expect(first.result).toEqual({ action: "delete", number: "QL-0002" });
    expect(itemOf(first.data, "s2")!.deletedAt).toBe(NOW);
    expect(
      refusal(() => run({ action: "delete", number: "QL-0002", confirmed: true }, first.data)),
    ).toEqual({
      code: "NOT_FOUND",
      message: "未找到话术 QL-0002",
    });
  });

  it.each<[string, unknown, string[]]>([
    ['folder ""', { folder: "" }, ["QL-0003"]],
    ["a blank query", { query: "   " }, ["QL-0001", "QL-0002", "QL-0003"]],
    ["a summary word in other case", { query: "GREET" }, ["QL-0001"]],
    ["the Chinese text", { query: "你好" }, ["QL-0001"]],
    ["a number and a folder", { folder: "产品样品", query: "ql-0002" }, ["QL-0002"]],
    ["a folder without match", { folder: "报价成交" }, []],
  ])("list with %s", (_name, filters, numbers) => {
    const { result } = run({ action: "list", ...(filters as object) });
    expect(result.action === "list" && result.items.map((item) => item.number)).toEqual(numbers);
    if (result.action === "list" && result.items[0])
      expect(result.items[0]).not.toHaveProperty("content");
  });

  it("secret-get answers the record with segments only when the note has them", () => {
    expect(run({ action: "secret-get", reference: "quillet://secret/n1" }).result).toEqual({
      action: "secret-get",
      secret: {
        reference: "quillet://secret/n1",
        title: "Key",
        value: "abc",
        folder: "工作",
        updatedAt: 30,
      },
    });
    expect(run({ action: "secret-get", reference: "quillet://secret/n2" }).result).toMatchObject({
      secret: { value: "ab\ncd", segments: ["ab", "cd"], folder: "" },
    });
  });

  it("secret-verify compares exactly and shapes both texts", () => {
    const shape = { chars: 3, bytes: 3, ascii: true, appSecretFormat: false };
    expect(
      run({ action: "secret-verify", reference: "quillet://secret/n1", candidate: "abc" }).result,
    ).toEqual({
      action: "secret-verify",
      match: true,
      clipboard: shape,
      stored: shape,
    });
    expect(
      run({ action: "secret-verify", reference: "quillet://secret/n1", candidate: "abc " }).result,
    ).toMatchObject({ match: false });
  });

  it.each([
    ["", { chars: 0, bytes: 0, ascii: false, appSecretFormat: false }],
    ["中文😀", { chars: 3, bytes: 10, ascii: false, appSecretFormat: false }],
    ["a\tb", { chars: 3, bytes: 3, ascii: false, appSecretFormat: false }],
    ["Ab_-".repeat(8), { chars: 32, bytes: 32, ascii: true, appSecretFormat: true }],
    ["Ab_-".repeat(8) + "x", { chars: 33, bytes: 33, ascii: true, appSecretFormat: false }],
  ])("shape of %j", (text, shape) => {
    expect(shapeOf(text)).toEqual(shape);
  });
});

describe("runCommand", () => {
  it("saves a change before answering and skips the save for reads", async () => {
    const saved: VaultData[] = [];
    const save = async (data: VaultData) => void saved.push(data);
    const added = await runCommand(
      fixture(),
      { action: "add", title: "t", content: "c" },
      helpers,
      save,
    );
    expect(saved).toEqual([added.data]);
    expect(added.response).toMatchObject({ ok: true, action: "add", item: { number: "QL-0005" } });
    expect(Object.keys(added.response).slice(0, 2)).toEqual(["ok", "action"]);
    await runCommand(fixture(), { action: "status" }, helpers, save);
    expect(saved).toHaveLength(1);
  });

  it("a failing save propagates and leaves the document given as it was", async () => {
    const before = fixture();
    const copy = structuredClone(before);
    const failing = () => Promise.reject(new Error("storage full"));
    await expect(
      runCommand(
        before,
        { action: "delete", number: "QL-0001", confirmed: true },
        helpers,
        failing,
      ),
    ).rejects.toThrow("storage full");
    expect(before).toEqual(copy);
  });
});
