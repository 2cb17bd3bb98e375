// The web view's on-device language model, when it offers one that can be used.

export interface LanguageModelSession {
  prompt(input: string): Promise<unknown>;
  destroy?: () => void;
}

export interface LanguageModelApi {
  create(): Promise<LanguageModelSession>;
}

/** The model's entry point, only when it has `create`. */
export function languageModel(): LanguageModelApi | undefined {
  const api = (globalThis as { LanguageModel?: unknown }).LanguageModel;
  if ((typeof api !== "object" && typeof api !== "function") || api === null) return undefined;
  return typeof (api as { create?: unknown }).create === "function"
    ? (api as LanguageModelApi)
    : undefined;
}

/** Whether the web view offers the on-device language model. */
export function localAiAvailable(): boolean {
  return languageModel() !== undefined;
}
