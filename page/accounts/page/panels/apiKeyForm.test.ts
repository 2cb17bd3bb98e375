import { describe, expect, it } from "vitest";
import { apiKeyDraftOf, apiKeyRecordOf, checkApiKey, recognizedService } from "./apiKeyForm";

const draft = (fields: Partial<ReturnType<typeof apiKeyDraftOf>>) => ({
  ...apiKeyDraftOf(),
  name: "n",
  key: "k",
  ...fields,
});

describe("API-key form", () => {
  it.each([
    [
      { name: " ", key: "" },
      { name: "请填写名称", key: "请填写密钥" },
    ],
    [{ key: " sk-a b " }, { key: "密钥中间不能有空格，请检查有没有多复制了别的内容" }],
    [{ secret: " a\tb " }, { secret: "Secret 中间不能有空格" }],
    [{ endpoint: "not an address" }, { endpoint: "接口地址格式不对" }],
    [{ expires: "2026-02-30" }, { expires: "日期格式应是 年-月-日" }],
    [{ key: " sk-abc ", secret: " s ", endpoint: "api.example.com", expires: "2028-02-29" }, {}],
  ])("checks %o", (fields, messages) => {
    expect(checkApiKey(draft(fields))).toEqual(messages);
  });

  it("names the service by the key's prefix unless one is typed", () => {
    expect(recognizedService("sk-ant-123")).toBe("Anthropic");
    expect(recognizedService("zz-123")).toBe("");
    const saved = apiKeyRecordOf(
      draft({ name: " 客服 ", key: " sk-ant-1 ", endpoint: "api.anthropic.com" }),
      undefined,
      5,
      () => "id",
    );
    expect(saved).toEqual({
      type: "apikey",
      id: "id",
      name: "客服",
      service: "Anthropic",
      key: "sk-ant-1",
      secret: "",
      endpoint: "https://api.anthropic.com",
      expires: "",
      createdAt: 5,
      updatedAt: 5,
    });
    expect(
      apiKeyRecordOf(draft({ key: "sk-ant-1", service: " Mine " }), saved, 6, () => "x"),
    ).toMatchObject({ id: "id", service: "Mine", createdAt: 5, updatedAt: 6 });
  });
});
