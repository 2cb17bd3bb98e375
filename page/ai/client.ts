// Chat and model-list calls: through the shell on the desktop, by the page's
// own fetch in a plain browser.
import { desktopBridge } from "../bridge/desktop";
import { chatCompletionsUrl, modelsUrl, originOfUrl } from "./endpoint";
import { readWebAiKey } from "./keyStore";
import {
  aiErrorText,
  chatBody,
  parseChatReply,
  parseModelList,
  type ChatReply,
  type ModelList,
} from "./replies";
import type { AiSettings } from "./settings";

export const clientTexts = {
  noSavedKey: "还没有保存 API Key",
  enterKeyFirst: "请先填写 API Key",
  mismatch: "接口地址与已保存的密钥不匹配，请在设置里重新保存",
  browserBlocked: "无法连接到接口（浏览器预览可能被跨域限制，桌面版不受影响）",
} as const;

export async function sendChat(
  settings: AiSettings,
  prompt: string,
  text: string,
): Promise<ChatReply> {
  const url = chatCompletionsUrl(settings.baseUrl);
  const body = chatBody(settings.model, prompt, text);
  const bridge = desktopBridge();
  if (bridge?.aiRequest) {
    try {
      const reply = await bridge.aiRequest({ url, body });
      return parseChatReply(reply.status, reply.text);
    } catch (error) {
      return { text: "", error: aiErrorText(error) };
    }
  }
  const stored = await readWebAiKey();
  if (!stored) return { text: "", error: clientTexts.noSavedKey };
  if (originOfUrl(url) !== stored.origin) return { text: "", error: clientTexts.mismatch };
  try {
    const response = await fetch(url, {
      method: "POST",
      headers: { "content-type": "application/json", authorization: `Bearer ${stored.key}` },
      body: JSON.stringify(body),
    });
    return parseChatReply(response.status, await response.text());
  } catch {
    return { text: "", error: clientTexts.browserBlocked };
  }
}

export async function fetchModels(baseUrl: string): Promise<ModelList> {
  const url = modelsUrl(baseUrl);
  const bridge = desktopBridge();
  if (bridge?.aiRequest) {
    try {
      const reply = await bridge.aiRequest({ url, method: "GET" });
      return parseModelList(reply.status, reply.text);
    } catch (error) {
      return { models: [], error: aiErrorText(error) };
    }
  }
  const stored = await readWebAiKey();
  if (!stored) return { models: [], error: clientTexts.enterKeyFirst };
  if (originOfUrl(url) !== stored.origin) return { models: [], error: clientTexts.mismatch };
  try {
    const response = await fetch(url, { headers: { authorization: `Bearer ${stored.key}` } });
    return parseModelList(response.status, await response.text());
  } catch {
    return { models: [], error: clientTexts.browserBlocked };
  }
}
