// Validation of an outside program's command: the first broken rule is the one answered.
import { normalizeFolderName } from "../vault/folders";
import { requireStandardStage } from "../vault/stages";
import { automationMessages, notTextText, unsupportedFieldText } from "./messages";
import {
  AutomationCommandError,
  type AutomationAction,
  type AutomationCommand,
  type SecretExportRequest,
} from "./types";

type Fields = Record<string, unknown>;

const SECRET_EXPORT = "secret-export";

/** The members each action allows besides `action`. */
export const allowedFields: ReadonlyMap<AutomationAction, readonly string[]> = new Map<
  AutomationAction,
  readonly string[]
>([
  ["status", []],
  ["list", ["folder", "query"]],
  ["get", ["number"]],
  ["secret-get", ["reference"]],
  ["secret-verify", ["reference", "candidate"]],
  ["add", ["title", "content", "summary", "folder", "chineseText"]],
  ["update", ["number", "title", "content", "summary", "folder", "chineseText"]],
  ["move", ["number", "folder"]],
  ["delete", ["number", "confirmed"]],
]);

const readOnlyActions: ReadonlySet<string> = new Set([
  "status",
  "list",
  "get",
  "secret-get",
  "secret-verify",
]);

export function isReadOnlyAction(action: string): boolean {
  return readOnlyActions.has(action);
}

export function requireObject(command: unknown): Fields {
  if (typeof command !== "object" || command === null || Array.isArray(command)) {
    throw new AutomationCommandError("INVALID_COMMAND", automationMessages.notObject);
  }
  return command as Fields;
}

/** A text member; undefined when absent and not required. */
export function textField(record: Fields, name: string, required: true): string;
export function textField(record: Fields, name: string, required?: boolean): string | undefined;
export function textField(record: Fields, name: string, required = false): string | undefined {
  if (!Object.hasOwn(record, name)) {
    if (!required) return undefined;
    throw new AutomationCommandError("INVALID_FIELD", notTextText(name));
  }
  const value = record[name];
  if (typeof value !== "string")
    throw new AutomationCommandError("INVALID_FIELD", notTextText(name));
  return value;
}

/** The snippet number trimmed and upper-cased. */
export function requireSnippetNumber(record: Fields): string {
  const value = Object.hasOwn(record, "number") ? record.number : undefined;
  if (typeof value !== "string") {
    throw new AutomationCommandError("INVALID_NUMBER", automationMessages.numberMissing);
  }
  const number = value.trim().toUpperCase();
  if (!/^QL-[0-9]{4,}$/.test(number)) {
    throw new AutomationCommandError("INVALID_NUMBER", automationMessages.numberFormat);
  }
  return number;
}

export function rejectUnknownFields(record: Fields, allowed: readonly string[]): void {
  for (const name of Object.keys(record)) {
    if (name !== "action" && !allowed.includes(name)) {
      throw new AutomationCommandError("UNSUPPORTED_FIELD", unsupportedFieldText(name));
    }
  }
}

function requireStage(value: string): string {
  const check = requireStandardStage(normalizeFolderName(value));
  if (!check.ok) throw new AutomationCommandError("INVALID_FOLDER", check.error);
  return check.stage;
}

function actionOf(record: Fields): AutomationAction {
  const action = Object.hasOwn(record, "action") ? record.action : undefined;
  if (typeof action !== "string" || !allowedFields.has(action as AutomationAction)) {
    throw new AutomationCommandError("INVALID_ACTION", automationMessages.unsupportedAction);
  }
  return action as AutomationAction;
}

/** The export request, or undefined for any other action. */
export function parseSecretExport(command: unknown): SecretExportRequest | undefined {
  const record = requireObject(command);
  if (!Object.hasOwn(record, "action") || record.action !== SECRET_EXPORT) return undefined;
  rejectUnknownFields(record, ["password", "confirmed"]);
  const password = textField(record, "password", true);
  if (password.length < 8) {
    throw new AutomationCommandError("INVALID_PASSWORD", automationMessages.shortPassword);
  }
  if (record.confirmed !== true) {
    throw new AutomationCommandError("CONFIRM_REQUIRED", automationMessages.confirmExport);
  }
  return { password, confirmed: true };
}

export function parseCommand(command: unknown): AutomationCommand {
  const record = requireObject(command);
  const action = actionOf(record);
  rejectUnknownFields(record, allowedFields.get(action) ?? []);

  switch (action) {
    case "status":
      return { action };
    case "list": {
      const folder = textField(record, "folder");
      const query = textField(record, "query");
      const parsed: AutomationCommand = { action };
      if (folder !== undefined) parsed.folder = normalizeFolderName(folder);
      if (query !== undefined) parsed.query = query.trim();
      return parsed;
    }
    case "secret-get":
      return { action, reference: textField(record, "reference", true) };
    case "secret-verify": {
      const reference = textField(record, "reference", true);
      return { action, reference, candidate: textField(record, "candidate", true) };
    }
    default:
      break;
  }

  const number = action === "add" ? "" : requireSnippetNumber(record);
  if (action === "get") return { action, number };
  if (action === "delete") {
    if (record.confirmed !== true) {
      throw new AutomationCommandError("CONFIRM_REQUIRED", automationMessages.confirmDelete);
    }
    return { action, number, confirmed: true };
  }

  const title = textField(record, "title", action === "add");
  const content = textField(record, "content", action === "add");
  const summary = textField(record, "summary");
  const rawFolder = textField(record, "folder", action === "move");
  const chineseText = textField(record, "chineseText");
  const folder = rawFolder === undefined ? undefined : requireStage(rawFolder);

  if (action === "move") return { action, number, folder: folder as string };
  const changes = { title, content, summary, folder, chineseText };
  const present = Object.fromEntries(
    Object.entries(changes).filter(([, value]) => value !== undefined),
  ) as Partial<Record<keyof typeof changes, string>>;
  if (action === "add") {
    return { action, ...present, title: title as string, content: content as string };
  }
  if (Object.keys(present).length === 0) {
    throw new AutomationCommandError("NO_CHANGES", automationMessages.noChanges);
  }
  return { action, number, ...present };
}
