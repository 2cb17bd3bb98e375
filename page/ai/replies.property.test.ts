// Endpoints answer whatever they like: every status and body must give a
// reply or one of the editor's own messages, never an exception.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { aiErrorText, cleanAiText, parseChatReply, parseModelList } from "./replies";

const status = fc.oneof(
  fc.constantFrom(200, 201, 299, 300, 401, 403, 404, 429, 500),
  fc.integer({ min: 0, max: 999 }),
);
const loose = fc.oneof(fc.string(), fc.integer(), fc.double(), fc.boolean(), fc.constant(null));
// Members a plain object inherits: a reply may carry them as its own keys.
const hostile = fc.constantFrom(
  { toString: 1 },
  { toString: null, valueOf: null },
  { valueOf: "x" },
  [],
  ["gpt"],
  {},
);
const value = fc.oneof(loose, hostile, fc.jsonValue());
const chatLike = fc.record(
  {
    choices: fc.oneof(
      fc.array(fc.record({ message: fc.oneof(fc.record({ content: value }), value) }), {
        maxLength: 2,
      }),
      value,
    ),
    error: fc.oneof(fc.record({ message: value }), value),
  },
  { requiredKeys: [] },
);
const modelEntry = fc.oneof(fc.record({ id: value, name: value }, { requiredKeys: [] }), value);
const listLike = fc.record(
  {
    data: fc.oneof(fc.array(modelEntry, { maxLength: 5 }), value),
    models: fc.oneof(fc.array(modelEntry, { maxLength: 5 }), value),
  },
  { requiredKeys: [] },
);
const body = fc.oneof(
  fc.string(),
  value.map((json) => JSON.stringify(json) ?? ""),
  chatLike.map((json) => JSON.stringify(json)),
  listLike.map((json) => JSON.stringify(json)),
);

const success = (code: number) => code >= 200 && code <= 299;
const chatErrors = ["API Key 不正确或没有权限", "接口地址或模型名称不对", "请求太频繁或额度不足"];
const listErrors = [
  "API Key 不正确或没有权限",
  "这个服务不提供模型列表，请手动填写模型名",
  "没有取到模型列表，请手动填写模型名",
];

describe("chat replies", () => {
  it("give the reply's text, or no text and one of the editor's messages", () => {
    fc.assert(
      fc.property(status, body, (code, text) => {
        const reply = parseChatReply(code, text);
        if (success(code)) {
          if (reply.error === undefined) expect(reply.text.trim()).not.toBe("");
          else expect(reply).toEqual({ text: "", error: "接口没有返回内容" });
          return;
        }
        expect(reply.text).toBe("");
        const [base, service] = reply.error!.split(/：(.*)/s);
        expect(chatErrors.includes(base!) || base === `接口返回 ${code}`).toBe(true);
        if (service !== undefined) expect(service.length).toBeLessThanOrEqual(120);
      }),
      { numRuns: 400 },
    );
  });
});

describe("model lists", () => {
  it("give unique sorted names, or none with one of the settings' messages", () => {
    fc.assert(
      fc.property(status, body, (code, text) => {
        const list = parseModelList(code, text);
        if (list.error !== undefined) {
          expect(list.models).toEqual([]);
          expect(listErrors.includes(list.error) || list.error === `接口返回 ${code}`).toBe(true);
          return;
        }
        expect(success(code) && list.models.length > 0).toBe(true);
        expect(list.models.every((name) => typeof name === "string" && name !== "")).toBe(true);
        expect(list.models).toEqual([...new Set(list.models)].sort());
      }),
      { numRuns: 400 },
    );
  });
});

// What a call can be rejected with: the shell's error text, as an Error or bare.
const rejection = fc.oneof(
  fc.string().map((message) => new Error(message)),
  fc.string().map((message) => new Error("Error: " + message)),
  fc.string(),
  fc.constantFrom(undefined, null, 0),
);

describe("texts around a reply", () => {
  it("clean to a trimmed text no longer than the reply", () => {
    fc.assert(
      fc.property(fc.string(), (text) => {
        const clean = cleanAiText(text);
        expect(clean).toBe(clean.trim());
        expect(clean.length).toBeLessThanOrEqual(text.length);
      }),
      { numRuns: 300 },
    );
  });

  it("turn any rejection into a sentence to show", () => {
    fc.assert(
      fc.property(rejection, (reason) => {
        const text = aiErrorText(reason);
        expect(typeof text === "string" && text !== "" && text === text.trim()).toBe(true);
      }),
      { numRuns: 300 },
    );
  });
});
