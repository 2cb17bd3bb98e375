// Wire shapes of the automation channel: the request the shell relays, the commands it may carry
// and the one response each request gets.
import type { SecureBackupFile } from "../backup";
import type { SnippetMeta } from "../vault/types";

/** Payload of `quillet:automation-command`; `command` is any JSON value until validated. */
export interface AutomationRequest {
  requestId: string;
  command: unknown;
}

export type AutomationAction =
  "status" | "list" | "get" | "secret-get" | "secret-verify" | "add" | "update" | "move" | "delete";

/** A validated command of one of the nine actions; texts already trimmed where the rules say. */
export type AutomationCommand =
  | { action: "status" }
  | { action: "list"; folder?: string; query?: string }
  | { action: "get"; number: string }
  | { action: "secret-get"; reference: string }
  | { action: "secret-verify"; reference: string; candidate: string }
  | {
      action: "add";
      title: string;
      content: string;
      summary?: string;
      folder?: string;
      chineseText?: string;
    }
  | {
      action: "update";
      number: string;
      title?: string;
      content?: string;
      summary?: string;
      folder?: string;
      chineseText?: string;
    }
  | { action: "move"; number: string; folder: string }
  | { action: "delete"; number: string; confirmed: true };

export interface SecretExportRequest {
  password: string;
  confirmed: true;
}

export interface SnippetSummary {
  number: string;
  title: string;
  content?: string;
  chineseText?: string;
  summary: string;
  folder: string;
  pinned: boolean;
  updatedAt: number;
  meta?: SnippetMeta;
}

export interface TextShape {
  chars: number;
  bytes: number;
  ascii: boolean;
  appSecretFormat: boolean;
}

export interface SecretRecord {
  reference: string;
  title: string;
  value: string;
  segments?: [string, string];
  folder: string;
  updatedAt: number;
}

/** The result fields of an action, led by the action's name. */
export type AutomationResult =
  | { action: "status"; ready: true; snippetCount: number }
  | { action: "list"; items: SnippetSummary[] }
  | { action: "get" | "add" | "update" | "move"; item: SnippetSummary }
  | { action: "secret-get"; secret: SecretRecord }
  | { action: "secret-verify"; match: boolean; clipboard: TextShape; stored: TextShape }
  | { action: "delete"; number: string }
  | { action: "secret-export"; secretCount: number; backup: SecureBackupFile };

export type AutomationErrorCode =
  | "INVALID_COMMAND"
  | "INVALID_ACTION"
  | "UNSUPPORTED_FIELD"
  | "INVALID_FIELD"
  | "INVALID_NUMBER"
  | "INVALID_FOLDER"
  | "CONFIRM_REQUIRED"
  | "INVALID_PASSWORD"
  | "NO_CHANGES"
  | "EMPTY_TITLE"
  | "EMPTY_CONTENT"
  | "NOT_FOUND"
  | "INVALID_SECRET_REFERENCE"
  | "PERSIST_FAILED";

export type AutomationResponse =
  | ({ ok: true } & AutomationResult)
  | { ok: false; error: { code: AutomationErrorCode; message: string } };

/** A refusal of a command, answered with its code and message. */
export class AutomationCommandError extends Error {
  override name = "AutomationCommandError";
  constructor(
    readonly code: AutomationErrorCode,
    message: string,
  ) {
    super(message);
  }
}
