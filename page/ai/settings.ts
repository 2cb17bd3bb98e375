// The AI settings record, its presets and default prompts.
import { KEY_AI_SETTINGS } from "../storage/storageKeys";
import { setItemMirrored } from "../storage/mirroredWrite";
import { parseEndpoint } from "./endpoint";

export interface AiSettings {
  baseUrl: string;
  model: string;
  polishPrompt: string;
  organizePrompt: string;
}

export type AiAction = "polish" | "organize";

export const defaultPrompts: Readonly<Record<AiAction, string>> = {
  polish:
    "润色下面这段客服话术：保持原意和原语言，让语气更自然、礼貌、简洁。必须原样保留所有 [方括号] 和 {花括号} 里的变量，不要增加原文没有的信息。只返回润色后的正文，不要解释，不要加引号。",
  organize:
    "整理下面这段话术：修正错别字和标点，分段清晰，去掉重复和多余空格。不改变意思，不增删信息，原样保留所有 [方括号] 和 {花括号} 里的变量。只返回整理后的正文，不要解释，不要加引号。",
};

export interface ProviderPreset {
  id: string;
  name: string;
  baseUrl: string;
  model: string;
}

export const providerPresets: readonly ProviderPreset[] = [
  { id: "openai", name: "OpenAI", baseUrl: "https://api.openai.com/v1", model: "gpt-4o-mini" },
  {
    id: "deepseek",
    name: "DeepSeek",
    baseUrl: "https://api.deepseek.com",
    model: "deepseek-flash",
  },
  {
    id: "gemini",
    name: "Google Gemini",
    baseUrl: "https://generativelanguage.googleapis.com/v1beta/openai",
    model: "gemini-3.6-flash",
  },
  {
    id: "kimi",
    name: "Kimi（月之暗面，国内）",
    baseUrl: "https://api.moonshot.cn/v1",
    model: "kimi-k3",
  },
  {
    id: "zhipu",
    name: "智谱 GLM",
    baseUrl: "https://open.bigmodel.cn/api/paas/v4",
    model: "glm-4-flash",
  },
  {
    id: "siliconflow",
    name: "硅基流动",
    baseUrl: "https://api.siliconflow.cn/v1",
    model: "Qwen/Qwen2.5-7B-Instruct",
  },
  {
    id: "openrouter",
    name: "OpenRouter",
    baseUrl: "https://openrouter.ai/api/v1",
    model: "openai/gpt-4o-mini",
  },
  { id: "ollama", name: "Ollama（本机）", baseUrl: "http://localhost:11434/v1", model: "" },
];

export const settingsProblems = {
  noBaseUrl: "请填写接口地址",
  badBaseUrl: "接口地址需要以 https:// 开头（本机地址可用 http://）",
  noModel: "请填写模型名称",
  noPolishPrompt: "润色提示词不能为空",
  noOrganizePrompt: "整理提示词不能为空",
  noKey: "请填写 API Key",
  keyControl: "API Key 里不能有换行或其他控制字符",
} as const;

/** The first thing missing from the settings, or empty. */
export function checkAiSettings(settings: AiSettings, haveKey: boolean): string {
  if (settings.baseUrl.trim() === "") return settingsProblems.noBaseUrl;
  if (!parseEndpoint(settings.baseUrl)) return settingsProblems.badBaseUrl;
  if (settings.model.trim() === "") return settingsProblems.noModel;
  if (settings.polishPrompt.trim() === "") return settingsProblems.noPolishPrompt;
  if (settings.organizePrompt.trim() === "") return settingsProblems.noOrganizePrompt;
  if (!haveKey) return settingsProblems.noKey;
  return "";
}

export function defaultAiSettings(): AiSettings {
  return {
    baseUrl: "",
    model: "",
    polishPrompt: defaultPrompts.polish,
    organizePrompt: defaultPrompts.organize,
  };
}

export function trimmedSettings(settings: AiSettings): AiSettings {
  return {
    baseUrl: settings.baseUrl.trim(),
    model: settings.model.trim(),
    polishPrompt: settings.polishPrompt.trim(),
    organizePrompt: settings.organizePrompt.trim(),
  };
}

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export function loadAiSettings(): AiSettings | undefined {
  try {
    const text = storage()?.getItem(KEY_AI_SETTINGS);
    if (text == null) return undefined;
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== "object" || parsed === null) return undefined;
    const record = parsed as Record<string, unknown>;
    const { baseUrl, model, polishPrompt, organizePrompt } = record;
    if (
      typeof baseUrl !== "string" ||
      typeof model !== "string" ||
      typeof polishPrompt !== "string" ||
      typeof organizePrompt !== "string"
    ) {
      return undefined;
    }
    const settings = { baseUrl, model, polishPrompt, organizePrompt };
    return checkAiSettings(settings, true) === "" ? settings : undefined;
  } catch {
    return undefined;
  }
}

/** Stores the four fields trimmed, on disk once it settles; throws when storage refuses. */
export async function storeAiSettings(settings: AiSettings): Promise<AiSettings> {
  const trimmed = trimmedSettings(settings);
  const target = storage();
  if (!target) throw new Error("本地存储不可用");
  await setItemMirrored(target, KEY_AI_SETTINGS, JSON.stringify(trimmed));
  return trimmed;
}

export function removeAiSettings(): void {
  try {
    storage()?.removeItem(KEY_AI_SETTINGS);
  } catch {
    // Nothing stored to remove.
  }
}
