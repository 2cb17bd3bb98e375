// One automation request: one task of the vault chain, one response, one toast at most.
import { buildSecureBackupFile, sealVaultEnvelope } from "../backup";
import type { EncryptedEnvelope } from "../crypto/envelope";
import { vaultSubsetForKind } from "../vault/document";
import type { ToastSink } from "../vault/pipeline";
import type { VaultData } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { runCommand } from "./execute";
import { automationMessages, changedToastText, FAILED_TOAST_MS } from "./messages";
import { parseSecretExport } from "./parse";
import { AutomationCommandError, type AutomationResponse } from "./types";

export interface AutomationDeps {
  store: Pick<VaultStore, "enqueueVaultTask" | "currentVault" | "saveVaultNow">;
  respond: (requestId: string, response: AutomationResponse) => void;
  notify: ToastSink;
  now?: () => number;
  createId?: () => string;
  seal?: (data: VaultData, password: string) => Promise<EncryptedEnvelope>;
}

interface Outcome {
  response: AutomationResponse;
  toast?: string;
}

function failureOf(error: unknown): AutomationResponse {
  if (error instanceof AutomationCommandError) {
    return { ok: false, error: { code: error.code, message: error.message } };
  }
  const message = error instanceof Error && error.message !== "" ? error.message : "";
  return {
    ok: false,
    error: { code: "PERSIST_FAILED", message: message || automationMessages.failed },
  };
}

async function outcomeOf(command: unknown, deps: AutomationDeps): Promise<Outcome> {
  const now = deps.now ?? Date.now;
  const exportRequest = parseSecretExport(command);
  if (exportRequest) {
    const subset = vaultSubsetForKind(deps.store.currentVault(), "secret");
    const envelope = await (deps.seal ?? sealVaultEnvelope)(subset, exportRequest.password);
    const backup = buildSecureBackupFile("secret", envelope, undefined, now());
    return {
      response: { ok: true, action: "secret-export", secretCount: subset.items.length, backup },
      toast: automationMessages.exportedToast,
    };
  }
  const { response } = await runCommand(
    deps.store.currentVault(),
    command,
    { now, createId: deps.createId ?? (() => crypto.randomUUID()) },
    (data) => deps.store.saveVaultNow(data),
  );
  if (!response.ok) return { response };
  switch (response.action) {
    case "add":
    case "update":
    case "move":
      return { response, toast: changedToastText(response.action, response.item.number) };
    case "delete":
      return { response, toast: changedToastText("delete", response.number) };
    default:
      return { response };
  }
}

function requestIdOf(request: unknown): string | undefined {
  if (typeof request !== "object" || request === null) return undefined;
  const id: unknown = (request as Record<string, unknown>).requestId;
  return typeof id === "string" ? id : undefined;
}

/**
 * Runs the request in the vault chain and answers it exactly once. A payload without a text
 * `requestId` cannot be answered, so it is not run either.
 */
export function handleAutomationCommand(request: unknown, deps: AutomationDeps): Promise<void> {
  const requestId = requestIdOf(request);
  if (requestId === undefined) return Promise.resolve();
  const command = (request as { command?: unknown }).command;
  return deps.store.enqueueVaultTask(async () => {
    let outcome: Outcome;
    try {
      outcome = await outcomeOf(command, deps);
    } catch (error) {
      outcome = { response: failureOf(error) };
    }
    deps.respond(requestId, outcome.response);
    if (!outcome.response.ok) {
      deps.notify(automationMessages.failedToast, "error", FAILED_TOAST_MS);
    } else if (outcome.toast) {
      deps.notify(outcome.toast);
    }
  });
}
