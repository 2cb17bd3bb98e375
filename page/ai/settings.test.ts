import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { KEY_AI_SETTINGS } from "../storage/storageKeys";
import {
  checkAiSettings,
  defaultPrompts,
  loadAiSettings,
  providerPresets,
  storeAiSettings,
  type AiSettings,
} from "./settings";

const good: AiSettings = {
  baseUrl: "https://api.example.com/v1",
  model: "m",
  polishPrompt: "p",
  organizePrompt: "o",
};

describe("checkAiSettings", () => {
  it.each<[Partial<AiSettings>, boolean, string]>([
    [{}, true, ""],
    [{ baseUrl: "  " }, true, "请填写接口地址"],
    [
      { baseUrl: "http://api.example.com" },
      true,
      "接口地址需要以 https:// 开头（本机地址可用 http://）",
    ],
    [{ model: " " }, true, "请填写模型名称"],
    [{ polishPrompt: "" }, true, "润色提示词不能为空"],
    [{ organizePrompt: "\n" }, true, "整理提示词不能为空"],
    [{}, false, "请填写 API Key"],
    // The first problem wins.
    [{ baseUrl: "", model: "" }, false, "请填写接口地址"],
    [{ model: "", polishPrompt: "" }, false, "请填写模型名称"],
  ])("%o with key %s: %s", (patch, haveKey, problem) => {
    expect(checkAiSettings({ ...good, ...patch }, haveKey)).toBe(problem);
  });
});

describe("stored settings", () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    storage = new MemoryStorage();
    vi.stubGlobal("localStorage", storage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it("are stored trimmed and read back", async () => {
    await storeAiSettings({ ...good, baseUrl: " https://api.example.com/v1 ", model: " m " });
    expect(JSON.parse(storage.getItem(KEY_AI_SETTINGS)!)).toEqual(good);
    expect(loadAiSettings()).toEqual(good);
  });

  it.each([
    ["not json", "{"],
    ["not an object", "[]"],
    ["a field that is not text", JSON.stringify({ ...good, model: 3 })],
    ["a missing field", JSON.stringify({ baseUrl: good.baseUrl, model: "m", polishPrompt: "p" })],
    ["a problem", JSON.stringify({ ...good, baseUrl: "http://remote.example" })],
  ])("count as absent with %s", (_, text) => {
    storage.setItem(KEY_AI_SETTINGS, text);
    expect(loadAiSettings()).toBeUndefined();
  });

  it("presets keep their schemes and paths and the local preset has no model", () => {
    expect(providerPresets.map((p) => p.id)).toEqual([
      "openai",
      "deepseek",
      "gemini",
      "kimi",
      "zhipu",
      "siliconflow",
      "openrouter",
      "ollama",
    ]);
    const paths = providerPresets.map((p) => {
      const url = new URL(p.baseUrl);
      return `${url.protocol}${url.pathname}`;
    });
    expect(paths).toEqual([
      "https:/v1",
      "https:/",
      "https:/v1beta/openai",
      "https:/v1",
      "https:/api/paas/v4",
      "https:/v1",
      "https:/api/v1",
      "http:/v1",
    ]);
    expect(providerPresets.at(-1)).toMatchObject({
      baseUrl: "http://localhost:11434/v1",
      model: "",
    });
    expect(defaultPrompts.polish).toContain("润色下面这段客服话术");
  });
});
