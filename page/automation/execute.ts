// Execution of a validated command on a vault document: pure, nothing is written here.
import { buildVault } from "../vault/document";
import { standardStages } from "../vault/stages";
import { trashItem } from "../vault/trash";
import { emptySnippetMeta, kindOf, newSnippetColor } from "../vault/types";
import type { SnippetMeta, VaultData, VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";
import { automationMessages, snippetNotFoundText } from "./messages";
import { parseCommand } from "./parse";
import { parseSecretReference } from "./secretReference";
import { shapeOf } from "./textShape";
import {
  AutomationCommandError,
  type AutomationCommand,
  type AutomationResponse,
  type AutomationResult,
  type SnippetSummary,
} from "./types";

export interface ExecuteHelpers {
  createId: () => string;
  now: () => number;
}

export interface Execution {
  data: VaultData;
  changed: boolean;
  result: AutomationResult;
}

export function blankSnippetMeta(chineseText: string): SnippetMeta {
  return { ...emptySnippetMeta(), chineseText };
}

function copyMeta(meta: SnippetMeta): SnippetMeta {
  return {
    ...meta,
    productGroups: [...meta.productGroups],
    placeholders: [...meta.placeholders],
    requiredInputs: [...meta.requiredInputs],
  };
}

export function summarizeSnippet(item: VaultItem, withContent: boolean): SnippetSummary {
  const meta = item.snippetMeta;
  return {
    number: item.snippetNumber ?? "",
    title: item.label,
    ...(withContent ? { content: item.secret, chineseText: meta?.chineseText ?? "" } : {}),
    summary: item.summary || item.note || "",
    folder: item.folder ?? "",
    pinned: item.pinned === true,
    updatedAt: item.updatedAt ?? 0,
    ...(withContent && meta ? { meta: copyMeta(meta) } : {}),
  };
}

export function requireTitle(title: string): string {
  const trimmed = title.trim();
  if (trimmed === "")
    throw new AutomationCommandError("EMPTY_TITLE", automationMessages.emptyTitle);
  return trimmed;
}

export function requireContent(content: string): string {
  if (content.trim() === "") {
    throw new AutomationCommandError("EMPTY_CONTENT", automationMessages.emptyContent);
  }
  return content;
}

export function liveSnippets(data: VaultData): VaultItem[] {
  return data.items.filter((item) => kindOf(item) === "snippet" && !isTrashed(item));
}

export function findSnippet(data: VaultData, number: string): VaultItem {
  const found = liveSnippets(data).find(
    (item) => (item.snippetNumber ?? "").toUpperCase() === number,
  );
  if (!found) throw new AutomationCommandError("NOT_FOUND", snippetNotFoundText(number));
  return found;
}

export function findSecret(data: VaultData, reference: string): VaultItem {
  const id = parseSecretReference(reference);
  const found = data.items.find(
    (item) => kindOf(item) === "secret" && !isTrashed(item) && item.id === id,
  );
  if (!found) throw new AutomationCommandError("NOT_FOUND", automationMessages.secretNotFound);
  return found;
}

function rebuild(data: VaultData, items: VaultItem[]): VaultData {
  return buildVault(items, data.folders, data.nextSnippetNumber, data.folderColors);
}

function storedSummary(data: VaultData, id: string): SnippetSummary {
  const item = data.items.find((entry) => entry.id === id);
  if (!item) throw new Error(automationMessages.failed);
  return summarizeSnippet(item, true);
}

function matchesQuery(item: VaultItem, query: string): boolean {
  const text = [
    item.snippetNumber ?? "",
    item.label,
    item.summary ?? "",
    item.secret,
    item.snippetMeta?.chineseText ?? "",
  ].join(" ");
  return text.toLowerCase().includes(query.toLowerCase());
}

function addSnippet(
  data: VaultData,
  command: Extract<AutomationCommand, { action: "add" }>,
  helpers: ExecuteHelpers,
): Execution {
  const label = requireTitle(command.title);
  const secret = requireContent(command.content);
  const summary = command.summary?.trim() ?? "";
  const folder = command.folder ?? standardStages[0];
  const now = helpers.now();
  const item: VaultItem = {
    id: helpers.createId(),
    label,
    secret,
    note: summary,
    summary,
    color: newSnippetColor,
    kind: "snippet",
    folder,
    createdAt: now,
    updatedAt: now,
  };
  if (command.chineseText !== undefined) {
    item.snippetMeta = { ...blankSnippetMeta(command.chineseText), stage: folder };
  }
  const next = rebuild(data, [item, ...data.items]);
  return {
    data: next,
    changed: true,
    result: { action: "add", item: storedSummary(next, item.id) },
  };
}

function updateSnippet(
  data: VaultData,
  command: Extract<AutomationCommand, { action: "update" }>,
  now: number,
): VaultItem {
  const item = findSnippet(data, command.number);
  let meta = item.snippetMeta;
  if (command.folder !== undefined || command.chineseText !== undefined) {
    const base = item.snippetMeta ?? { ...blankSnippetMeta(""), stage: item.folder ?? "" };
    meta = { ...base };
    if (command.folder !== undefined) meta.stage = command.folder;
    if (command.chineseText !== undefined) meta.chineseText = command.chineseText;
  }
  const changed: VaultItem = { ...item };
  if (command.title !== undefined) changed.label = requireTitle(command.title);
  if (command.content !== undefined) changed.secret = requireContent(command.content);
  if (command.summary !== undefined) changed.summary = command.summary.trim();
  if (command.folder !== undefined) changed.folder = command.folder;
  if (meta) changed.snippetMeta = meta;
  changed.updatedAt = now;
  return changed;
}

function moveSnippet(
  data: VaultData,
  command: Extract<AutomationCommand, { action: "move" }>,
  now: number,
): VaultItem {
  const item = findSnippet(data, command.number);
  const moved: VaultItem = { ...item, folder: command.folder, updatedAt: now };
  if (item.snippetMeta) moved.snippetMeta = { ...item.snippetMeta, stage: command.folder };
  return moved;
}

function replaced(data: VaultData, item: VaultItem, action: "update" | "move"): Execution {
  const items = data.items.map((entry) => (entry.id === item.id ? item : entry));
  const next = rebuild(data, items);
  return { data: next, changed: true, result: { action, item: storedSummary(next, item.id) } };
}

export function executeCommand(
  vault: VaultData,
  rawCommand: unknown,
  helpers: ExecuteHelpers,
): Execution {
  const command = parseCommand(rawCommand);
  const unchanged = (result: AutomationResult): Execution => ({
    data: vault,
    changed: false,
    result,
  });

  switch (command.action) {
    case "status":
      return unchanged({ action: "status", ready: true, snippetCount: liveSnippets(vault).length });
    case "list": {
      const { folder, query } = command;
      const items = liveSnippets(vault)
        .filter((item) => folder === undefined || (item.folder ?? "") === folder)
        .filter((item) => !query || matchesQuery(item, query))
        .map((item) => summarizeSnippet(item, false));
      return unchanged({ action: "list", items });
    }
    case "secret-get": {
      const item = findSecret(vault, command.reference);
      const secret = {
        reference: command.reference,
        title: item.label,
        value: item.secret,
        ...(item.secretSegments ? { segments: [...item.secretSegments] as [string, string] } : {}),
        folder: item.folder ?? "",
        updatedAt: item.updatedAt ?? 0,
      };
      return unchanged({ action: "secret-get", secret });
    }
    case "secret-verify": {
      const item = findSecret(vault, command.reference);
      return unchanged({
        action: "secret-verify",
        match: command.candidate === item.secret,
        clipboard: shapeOf(command.candidate),
        stored: shapeOf(item.secret),
      });
    }
    case "get":
      return unchanged({
        action: "get",
        item: summarizeSnippet(findSnippet(vault, command.number), true),
      });
    case "add":
      return addSnippet(vault, command, helpers);
    case "update":
      return replaced(vault, updateSnippet(vault, command, helpers.now()), "update");
    case "move":
      return replaced(vault, moveSnippet(vault, command, helpers.now()), "move");
    case "delete": {
      const item = findSnippet(vault, command.number);
      const next = rebuild(vault, trashItem(vault.items, item.id, helpers.now()));
      return { data: next, changed: true, result: { action: "delete", number: command.number } };
    }
  }
}

export interface RunOutcome {
  data: VaultData;
  response: AutomationResponse;
}

/** Executes, and for a change awaits `save` before the response exists; a failed save propagates. */
export async function runCommand(
  vault: VaultData,
  command: unknown,
  helpers: ExecuteHelpers,
  save: (data: VaultData) => Promise<unknown>,
): Promise<RunOutcome> {
  const { data, changed, result } = executeCommand(vault, command, helpers);
  if (changed) await save(data);
  return { data, response: { ok: true, ...result } };
}
