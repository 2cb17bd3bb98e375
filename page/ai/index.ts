// The AI client, its settings and the settings section.
export { chatCompletionsUrl, endpointOrigin, modelsUrl, parseEndpoint } from "./endpoint";
export {
  checkAiSettings,
  defaultPrompts,
  loadAiSettings,
  providerPresets,
  type AiAction,
  type AiSettings,
  type ProviderPreset,
} from "./settings";
export {
  aiErrorText,
  chatBody,
  cleanAiText,
  parseChatReply,
  parseModelList,
  type ChatRequest,
} from "./replies";
export {
  clearAiKey,
  readAiKeyStatus,
  saveAiKey,
  type AiKeyStatus,
  type WebAiKey,
} from "./keyStore";
export { fetchModels, sendChat } from "./client";
export { runAi, type AiRunResult } from "./runAi";
export { localAiAvailable } from "./localModel";
export { AiSettingsPanel, type AiSettingsPanelProps } from "./AiSettingsPanel";
