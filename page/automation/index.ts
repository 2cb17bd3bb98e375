export type {
  AutomationAction,
  AutomationCommand,
  AutomationErrorCode,
  AutomationRequest,
  AutomationResponse,
  AutomationResult,
  SecretExportRequest,
  SnippetSummary,
  TextShape,
} from "./types";
export { AutomationCommandError } from "./types";
export {
  allowedFields,
  isReadOnlyAction,
  parseCommand,
  parseSecretExport,
  rejectUnknownFields,
  requireObject,
  requireSnippetNumber,
  textField,
} from "./parse";
export {
  blankSnippetMeta,
  executeCommand,
  findSecret,
  findSnippet,
  liveSnippets,
  requireContent,
  requireTitle,
  runCommand,
  summarizeSnippet,
  type ExecuteHelpers,
} from "./execute";
export { parseSecretReference, secretReference, SECRET_REFERENCE_PREFIX } from "./secretReference";
export { shapeOf } from "./textShape";
export { handleAutomationCommand, type AutomationDeps } from "./handle";
export { useAutomation } from "./useAutomation";
