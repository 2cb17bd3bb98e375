// Where an AI action finds its AI: the user's endpoint, the on-device model,
// then (organize only) the rule-based tidy.
import { tidyText } from "../vault/text";
import { sendChat } from "./client";
import { readAiKeyStatus } from "./keyStore";
import { languageModel, type LanguageModelApi, type LanguageModelSession } from "./localModel";
import { cleanAiText } from "./replies";
import { defaultPrompts, loadAiSettings, type AiAction } from "./settings";

/** What `runAi` gives the editor. */
export interface AiRunResult {
  /** The new text, or empty. */
  text: string;
  /** True only when polish found no AI at all. */
  unavailable?: boolean;
  error?: string;
}

async function hasKey(): Promise<boolean> {
  try {
    return (await readAiKeyStatus()).hasKey;
  } catch {
    return false;
  }
}

async function askOnDevice(api: LanguageModelApi, input: string): Promise<string> {
  let session: LanguageModelSession | undefined;
  try {
    session = await api.create();
    return cleanAiText(String(await session.prompt(input)));
  } catch {
    return "";
  } finally {
    try {
      session?.destroy?.();
    } catch {
      // A session that cannot be destroyed is left to the engine.
    }
  }
}

export async function runAi(action: AiAction, text: string): Promise<AiRunResult> {
  const settings = loadAiSettings();
  const prompt = settings
    ? action === "polish"
      ? settings.polishPrompt
      : settings.organizePrompt
    : defaultPrompts[action];
  const finish = (answer: string) => (action === "organize" ? tidyText(answer) : answer);

  if (settings && (await hasKey())) {
    const reply = await sendChat(settings, prompt, text);
    if (reply.error) return { text: "", unavailable: false, error: `AI 接口：${reply.error}` };
    return { text: finish(cleanAiText(reply.text)), unavailable: false };
  }

  const api = languageModel();
  if (api) {
    const answer = await askOnDevice(api, `${prompt}\n\n${text}`);
    if (answer !== "") return { text: finish(answer), unavailable: false };
  }

  return action === "organize"
    ? { text: tidyText(text), unavailable: false }
    : { text: "", unavailable: true };
}
