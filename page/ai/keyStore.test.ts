import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { KEY_AI_KEY_WEB } from "../storage/storageKeys";
import { fetchModels, sendChat } from "./client";
import { clearAiKey, readAiKeyStatus, readWebAiKey, saveAiKey } from "./keyStore";

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => vi.unstubAllGlobals());

const settings = {
  baseUrl: "https://api.example.com/v1",
  model: "m",
  polishPrompt: "p",
  organizePrompt: "o",
};

describe("browser key record", () => {
  it("is stored wrapped with its origin, never in plain", async () => {
    expect(await readAiKeyStatus()).toEqual({ hasKey: false, origin: "" });
    expect(await saveAiKey("https://API.example.com:443/v1", " sk-secret ")).toEqual({
      hasKey: true,
      origin: "https://api.example.com",
    });
    const stored = storage.getItem(KEY_AI_KEY_WEB)!;
    expect(stored).not.toContain("sk-secret");
    expect(JSON.parse(stored)).toMatchObject({ version: 2, origin: "https://api.example.com" });
    expect(await readAiKeyStatus()).toEqual({ hasKey: true, origin: "https://api.example.com" });
  });

  it("keeps the stored key on a blank save only for the same origin", async () => {
    await saveAiKey("https://api.example.com/v1", "sk-one");
    expect(await saveAiKey("https://api.example.com/other", "  ")).toMatchObject({ hasKey: true });
    await expect(saveAiKey("https://other.example/v1", "")).rejects.toThrow("请填写 API Key");
    expect((await readAiKeyStatus()).origin).toBe("https://api.example.com");
    expect(await clearAiKey()).toEqual({ hasKey: false, origin: "" });
    expect(storage.getItem(KEY_AI_KEY_WEB)).toBeNull();
  });

  it.each([
    ["a line feed", "sk-a\nb"],
    ["a carriage return and a header", "sk-a\r\nX-Other: y"],
    ["a NUL", "sk-a\u0000b"],
  ])(
    "refuses a key holding %s, in the browser and before the shell is asked",
    async (_what, key) => {
      const aiSave = vi.fn(async () => ({ hasKey: true, origin: "https://api.example.com" }));
      await saveAiKey("https://api.example.com/v1", "sk-kept");
      const kept = storage.getItem(KEY_AI_KEY_WEB);
      await expect(saveAiKey("https://api.example.com/v1", key)).rejects.toThrow(
        "API Key 里不能有换行或其他控制字符",
      );
      expect(storage.getItem(KEY_AI_KEY_WEB)).toBe(kept);
      vi.stubGlobal("quilletDesktop", { aiSave });
      await expect(saveAiKey("https://api.example.com/v1", key)).rejects.toThrow(
        "API Key 里不能有换行或其他控制字符",
      );
      expect(aiSave).not.toHaveBeenCalled();
    },
  );

  it("keeps a tab inside the key and drops line breaks at its ends", async () => {
    await saveAiKey("https://api.example.com/v1", "\r\nsk-a\tb\n");
    expect((await readWebAiKey())?.key).toBe("sk-a\tb");
  });

  it("of the earlier plain form is read and rewritten wrapped", async () => {
    storage.setItem(
      KEY_AI_KEY_WEB,
      JSON.stringify({ origin: "https://api.example.com", key: "sk-old" }),
    );
    expect(await readAiKeyStatus()).toEqual({ hasKey: true, origin: "https://api.example.com" });
    const rewritten = storage.getItem(KEY_AI_KEY_WEB)!;
    expect(rewritten).not.toContain("sk-old");
    expect(JSON.parse(rewritten)).toMatchObject({ version: 2, origin: "https://api.example.com" });
    // The rewritten record still opens to the same key.
    const fetch = vi.fn(async () => new Response(JSON.stringify({ data: [{ id: "m" }] })));
    vi.stubGlobal("fetch", fetch);
    expect(await fetchModels("https://api.example.com/v1")).toEqual({ models: ["m"] });
    expect(fetch).toHaveBeenCalledWith("https://api.example.com/v1/models", {
      headers: { authorization: "Bearer sk-old" },
    });
  });

  it("that cannot be opened counts as no key and is left alone", async () => {
    const broken = JSON.stringify({
      version: 2,
      iv: "AAAA",
      ciphertext: "AAAA",
      origin: "https://a.example",
    });
    storage.setItem(KEY_AI_KEY_WEB, broken);
    expect(await readAiKeyStatus()).toEqual({ hasKey: false, origin: "" });
    expect(storage.getItem(KEY_AI_KEY_WEB)).toBe(broken);
  });

  it("is not written when wrapping fails", async () => {
    vi.stubGlobal("indexedDB", undefined);
    await expect(saveAiKey("https://api.example.com/v1", "sk")).rejects.toThrow();
    expect(storage.writes).toEqual([]);
  });
});

describe("browser requests", () => {
  it("go only to the saved origin, with the key", async () => {
    const fetch = vi.fn(
      async () => new Response(JSON.stringify({ choices: [{ message: { content: "好" } }] })),
    );
    vi.stubGlobal("fetch", fetch);
    expect(await sendChat(settings, "p", "t")).toEqual({ text: "", error: "还没有保存 API Key" });
    expect(await fetchModels(settings.baseUrl)).toEqual({ models: [], error: "请先填写 API Key" });
    await saveAiKey("https://api.example.com:8443/v1", "sk");
    const mismatch = "接口地址与已保存的密钥不匹配，请在设置里重新保存";
    expect(await sendChat(settings, "p", "t")).toEqual({ text: "", error: mismatch });
    expect(fetch).not.toHaveBeenCalled();

    await saveAiKey(settings.baseUrl, "sk");
    expect(await sendChat(settings, "p", "t")).toEqual({ text: "好" });
    expect(fetch).toHaveBeenCalledWith("https://api.example.com/v1/chat/completions", {
      method: "POST",
      headers: { "content-type": "application/json", authorization: "Bearer sk" },
      body: JSON.stringify({
        model: "m",
        stream: false,
        temperature: 0.3,
        messages: [
          { role: "system", content: "p" },
          { role: "user", content: "t" },
        ],
      }),
    });
    fetch.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    expect((await sendChat(settings, "p", "t")).error).toBe(
      "无法连接到接口（浏览器预览可能被跨域限制，桌面版不受影响）",
    );
  });

  it("through the bridge carry the shell's answer and rejections", async () => {
    const aiRequest = vi
      .fn()
      .mockResolvedValueOnce({ ok: false, status: 404, text: "" })
      .mockRejectedValueOnce(new Error("Error: 请求超时"));
    vi.stubGlobal("quilletDesktop", { aiRequest });
    expect(await sendChat(settings, "p", "t")).toEqual({
      text: "",
      error: "接口地址或模型名称不对",
    });
    expect(await fetchModels(settings.baseUrl)).toEqual({ models: [], error: "请求超时" });
    expect(aiRequest.mock.calls[0]![0]).toMatchObject({
      url: "https://api.example.com/v1/chat/completions",
    });
    expect(aiRequest.mock.calls[1]![0]).toEqual({
      url: "https://api.example.com/v1/models",
      method: "GET",
    });
  });
});
