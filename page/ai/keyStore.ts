// The AI key: in the shell's credential store on the desktop, wrapped in
// local storage in a plain browser.
import type { QuilletAiKeyStatus } from "../bridge/desktop";
import { desktopBridge } from "../bridge/desktop";
import { unwrapText, wrapText } from "../crypto/wrappedText";
import { KEY_AI_KEY_WEB } from "../storage/storageKeys";
import { endpointOrigin } from "./endpoint";
import { settingsProblems } from "./settings";

export type AiKeyStatus = QuilletAiKeyStatus;

/** The browser's key record as stored: a wrapped text plus the origin it was saved for. */
export interface WebAiKey {
  version: 2;
  iv: string;
  ciphertext: string;
  origin: string;
}

export interface OpenedWebAiKey {
  origin: string;
  key: string;
}

const noKey: AiKeyStatus = { hasKey: false, origin: "" };

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** Wraps and stores the key; throws, storing nothing, when wrapping fails. */
export async function writeWebAiKey(origin: string, key: string): Promise<void> {
  const wrapped = JSON.parse(await wrapText(key, KEY_AI_KEY_WEB)) as Omit<WebAiKey, "origin">;
  const record: WebAiKey = { ...wrapped, origin };
  const target = storage();
  if (!target) throw new Error("本地存储不可用");
  target.setItem(KEY_AI_KEY_WEB, JSON.stringify(record));
}

/** The stored key, or undefined; a record of the earlier plain form is rewritten wrapped. */
export async function readWebAiKey(): Promise<OpenedWebAiKey | undefined> {
  try {
    const text = storage()?.getItem(KEY_AI_KEY_WEB);
    if (text == null) return undefined;
    const record = JSON.parse(text) as Record<string, unknown> | null;
    if (typeof record !== "object" || record === null || typeof record.origin !== "string") {
      return undefined;
    }
    const origin = record.origin;
    if (record.version === undefined) {
      if (typeof record.key !== "string") return undefined;
      const key = record.key;
      try {
        await writeWebAiKey(origin, key);
      } catch {
        // Read as it stands; the rewrite is tried again next time.
      }
      return key === "" ? undefined : { origin, key };
    }
    const key = await unwrapText(text, KEY_AI_KEY_WEB);
    return key === "" ? undefined : { origin, key };
  } catch {
    return undefined;
  }
}

export async function readAiKeyStatus(): Promise<AiKeyStatus> {
  const bridge = desktopBridge();
  if (bridge?.aiStatus) return bridge.aiStatus();
  const stored = await readWebAiKey();
  return stored ? { hasKey: true, origin: stored.origin } : noKey;
}

/** Whether the text holds a line break or another control character (a tab aside). */
function hasControlCharacter(text: string): boolean {
  for (const char of text) {
    const code = char.charCodeAt(0);
    if ((code < 0x20 && code !== 0x09) || code === 0x7f) return true;
  }
  return false;
}

/** Stores the key for the endpoint's origin; a key that no request header could carry is refused. */
export async function saveAiKey(baseUrl: string, key: string): Promise<AiKeyStatus> {
  if (hasControlCharacter(key.trim())) throw new Error(settingsProblems.keyControl);
  const bridge = desktopBridge();
  if (bridge?.aiSave) return bridge.aiSave({ baseUrl, key });
  const origin = endpointOrigin(baseUrl);
  if (origin === "") throw new Error(settingsProblems.badBaseUrl);
  let chosen = key.trim();
  if (chosen === "") {
    const stored = await readWebAiKey();
    if (stored && stored.origin === origin) chosen = stored.key;
  }
  if (chosen === "") throw new Error(settingsProblems.noKey);
  await writeWebAiKey(origin, chosen);
  return { hasKey: true, origin };
}

export async function clearAiKey(): Promise<AiKeyStatus> {
  const bridge = desktopBridge();
  if (bridge?.aiClear) return bridge.aiClear();
  storage()?.removeItem(KEY_AI_KEY_WEB);
  return noKey;
}
