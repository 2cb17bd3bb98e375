import { describe, expect, it } from "vitest";
import { aiErrorText, chatBody, cleanAiText, parseChatReply, parseModelList } from "./replies";

const chat = (content: unknown) => JSON.stringify({ choices: [{ message: { content } }] });

describe("parseChatReply", () => {
  const long = "x".repeat(130);
  it.each<[number, string, { text: string; error?: string }]>([
    [200, chat("  hi  "), { text: "  hi  " }],
    [200, chat("   "), { text: "", error: "接口没有返回内容" }],
    [200, chat(5), { text: "", error: "接口没有返回内容" }],
    [200, "not json", { text: "", error: "接口没有返回内容" }],
    [
      401,
      JSON.stringify({ error: { message: long } }),
      { text: "", error: `API Key 不正确或没有权限：${"x".repeat(120)}` },
    ],
    [403, "", { text: "", error: "API Key 不正确或没有权限" }],
    [
      404,
      JSON.stringify({ error: "no such model" }),
      { text: "", error: "接口地址或模型名称不对：no such model" },
    ],
    [429, "{}", { text: "", error: "请求太频繁或额度不足" }],
    [500, "", { text: "", error: "接口返回 500" }],
    [502, JSON.stringify({ error: { code: 1 } }), { text: "", error: "接口返回 502" }],
  ])("%i %s", (status, text, reply) => {
    expect(parseChatReply(status, text)).toEqual(reply);
  });

  it("cuts the service message at 120 UTF-16 units", () => {
    const emoji = "😀".repeat(70);
    const reply = parseChatReply(401, JSON.stringify({ error: emoji }));
    expect(reply.error).toBe(`API Key 不正确或没有权限：${emoji.slice(0, 120)}`);
  });
});

describe("parseModelList", () => {
  it.each<[number, unknown, { models: string[]; error?: string }]>([
    [
      200,
      { data: [{ id: "models/b" }, { id: "a" }, { id: "b" }, { name: "c" }, {}, { id: "" }] },
      { models: ["a", "b", "c"] },
    ],
    [200, { models: [{ name: "models/gemini" }, { id: 7 }] }, { models: ["7", "gemini"] }],
    [
      200,
      {
        data: [
          { id: { toString: 1 } },
          { id: {}, name: "by-name" },
          { id: ["a"] },
          { name: { valueOf: "x" } },
          { id: null, name: "models/named" },
        ],
      },
      { models: ["by-name", "named"] },
    ],
    [200, { data: [] }, { models: [], error: "没有取到模型列表，请手动填写模型名" }],
    [200, "oops", { models: [], error: "没有取到模型列表，请手动填写模型名" }],
    [401, { error: { message: "bad" } }, { models: [], error: "API Key 不正确或没有权限" }],
    [404, {}, { models: [], error: "这个服务不提供模型列表，请手动填写模型名" }],
    [500, {}, { models: [], error: "接口返回 500" }],
  ])("%i %j", (status, body, list) => {
    expect(parseModelList(status, JSON.stringify(body))).toEqual(list);
  });

  it("sorts by code units", () => {
    const body = JSON.stringify({ data: [{ id: "b" }, { id: "B" }, { id: "a" }, { id: "中" }] });
    expect(parseModelList(200, body).models).toEqual(["B", "a", "b", "中"]);
  });
});

describe("texts", () => {
  it.each([
    ["```markdown\n你好\n```", "你好"],
    ["```\nplain\n```\n", "plain"],
    ["“弯引号里的\n两行”", "弯引号里的\n两行"],
    ['"straight"', "straight"],
    ['  "only one pair" ', "only one pair"],
    ['```text\n"fenced and quoted"\n```', "fenced and quoted"],
    ['say "this"', 'say "this"'],
    ["no change", "no change"],
  ])("cleanAiText(%j) is %j", (input, output) => {
    expect(cleanAiText(input)).toBe(output);
  });

  it.each<[unknown, string]>([
    [new Error("请求超时"), "请求超时"],
    [new Error("Error: Error: 接口地址无效 "), "接口地址无效"],
    ["Error: 无法连接到接口", "无法连接到接口"],
    [new Error(""), "AI 接口出错"],
    [new Error("Error: "), "AI 接口出错"],
  ])("aiErrorText(%s)", (error, text) => {
    expect(aiErrorText(error)).toBe(text);
  });

  it("chat body trims the model and carries two messages", () => {
    expect(chatBody(" m ", "prompt", "text")).toEqual({
      model: "m",
      stream: false,
      temperature: 0.3,
      messages: [
        { role: "system", content: "prompt" },
        { role: "user", content: "text" },
      ],
    });
  });
});
