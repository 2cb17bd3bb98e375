export { runAi, type AiRunResult } from "./runAi";
export { localAiAvailable } from "./localModel";
export { AiSettingsPanel } from "./AiSettingsPanel";
