import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { KEY_AI_SETTINGS } from "../storage/storageKeys";
import { tidyText } from "../vault/text";
import { localAiAvailable } from "./localModel";
import { runAi } from "./runAi";
import { defaultPrompts } from "./settings";

const settings = {
  baseUrl: "https://api.example.com/v1",
  model: "m",
  polishPrompt: "my polish",
  organizePrompt: "my organize",
};
const messy = "你好 ，世界 !\n\n\n\n再见";

function chatAnswer(content: string) {
  return { ok: true, status: 200, text: JSON.stringify({ choices: [{ message: { content } }] }) };
}

function stubModel(answer: () => Promise<unknown>) {
  const destroy = vi.fn();
  const prompt = vi.fn(answer);
  const create = vi.fn(async () => ({ prompt, destroy }));
  vi.stubGlobal("LanguageModel", { create });
  return { create, prompt, destroy };
}

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
});
afterEach(() => vi.unstubAllGlobals());

describe("runAi", () => {
  it("uses the own endpoint with the saved prompt and cleans the answer", async () => {
    storage.setItem(KEY_AI_SETTINGS, JSON.stringify(settings));
    const aiRequest = vi.fn(async () => chatAnswer("```text\n“整理 ，好了”\n```"));
    vi.stubGlobal("quilletDesktop", {
      aiStatus: async () => ({ hasKey: true, origin: "https://api.example.com" }),
      aiRequest,
    });
    const model = stubModel(async () => "never");
    expect(await runAi("organize", "原文")).toEqual({
      text: tidyText("整理 ，好了"),
      unavailable: false,
    });
    expect(await runAi("polish", "原文")).toEqual({ text: "整理 ，好了", unavailable: false });
    const body = (aiRequest.mock.calls[0] as unknown[])[0] as { body: { messages: unknown[] } };
    expect(body.body.messages[0]).toEqual({ role: "system", content: "my organize" });
    expect(model.create).not.toHaveBeenCalled();
  });

  it("reports a failing endpoint and falls back to nothing", async () => {
    storage.setItem(KEY_AI_SETTINGS, JSON.stringify(settings));
    vi.stubGlobal("quilletDesktop", {
      aiStatus: async () => ({ hasKey: true, origin: "https://api.example.com" }),
      aiRequest: async () => {
        throw new Error("Error: 无法连接到接口");
      },
    });
    const model = stubModel(async () => "on device");
    expect(await runAi("organize", messy)).toEqual({
      text: "",
      unavailable: false,
      error: "AI 接口：无法连接到接口",
    });
    expect(model.create).not.toHaveBeenCalled();
  });

  it("goes to the on-device model without a key, destroying the session", async () => {
    storage.setItem(KEY_AI_SETTINGS, JSON.stringify(settings));
    vi.stubGlobal("quilletDesktop", {
      aiStatus: async () => {
        throw new Error("status failed");
      },
    });
    const model = stubModel(async () => '"本机的 ，答案"');
    expect(localAiAvailable()).toBe(true);
    expect(await runAi("polish", "原文")).toEqual({ text: "本机的 ，答案", unavailable: false });
    expect(model.prompt).toHaveBeenCalledWith("my polish\n\n原文");
    expect(await runAi("organize", "原文")).toEqual({
      text: tidyText("本机的 ，答案"),
      unavailable: false,
    });
    expect(model.destroy).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a failing prompt", async () => Promise.reject(new Error("busy"))],
    ["an empty answer", async () => "  "],
  ])("falls back after %s on the device, still destroying the session", async (_, answer) => {
    const model = stubModel(answer);
    expect(await runAi("organize", messy)).toEqual({ text: tidyText(messy), unavailable: false });
    expect(await runAi("polish", messy)).toEqual({ text: "", unavailable: true });
    expect(model.prompt).toHaveBeenCalledWith(`${defaultPrompts.polish}\n\n${messy}`);
    expect(model.destroy).toHaveBeenCalledTimes(2);
  });

  it("without settings or an on-device model tidies by rule and cannot polish", async () => {
    expect(localAiAvailable()).toBe(false);
    vi.stubGlobal("LanguageModel", {});
    expect(localAiAvailable()).toBe(false);
    expect(await runAi("organize", messy)).toEqual({ text: tidyText(messy), unavailable: false });
    expect(await runAi("polish", messy)).toEqual({ text: "", unavailable: true });
  });
});
