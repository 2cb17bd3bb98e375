// The save and open measurement itself, run by Node (through Vite's SSR loader)
// and in Chromium (served by Vite), so both engines time the same code.
import { fromBase64 } from "/page/crypto/base64.ts";
import { deriveKey } from "/page/crypto/deriveKey.ts";
import { PBKDF2_ITERATIONS } from "/page/crypto/params.ts";
import { decryptVault, encryptVault, sealVaultText } from "/page/vault/vaultEnvelope.ts";
import { normalizeVault } from "/page/vault/document.ts";
import { standardStages } from "/page/vault/stages.ts";
import { sideBySide } from "../support/timing.mjs";

export const ITEMS = 10_000;
const RUNS = 15;
// The bare operation is short; it repeats so that timer noise stays small.
const TIMING = { runs: RUNS, bareRepeat: 10 };

function sampleVault() {
  const stages = standardStages;
  const items = Array.from({ length: ITEMS }, (_, i) => ({
    id: crypto.randomUUID(),
    kind: i % 5 === 0 ? "secret" : "snippet",
    label: `Reply ${i} about order follow-up`,
    secret: `Hello [Customer], thank you for order #${i}. `.repeat(4),
    folder: stages[i % stages.length],
    color: "#ffcfa8",
    createdAt: 1_700_000_000_000 + i,
    updatedAt: 1_700_000_000_000 + i,
    useCount: i % 17,
    snippetMeta: {
      stage: stages[i % stages.length],
      scene: "物流跟进",
      action: "确认发货时间",
      productGroups: ["服装"],
      rawProduct: "T恤",
      chineseText: `您好 [Customer]，感谢您的订单 #${i}。`.repeat(3),
      placeholders: ["Customer"],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    },
  }));
  return normalizeVault({ items });
}

/** Medians in milliseconds: the store's save and the vault open, each beside bare AES-GCM. */
export async function measureSaveAndOpen() {
  const vault = sampleVault();
  const secret = "benchmark-device-key";
  const first = await encryptVault(vault, secret);
  const key = await deriveKey(secret, fromBase64(first.salt), PBKDF2_ITERATIONS);
  const plaintext = new TextEncoder().encode(JSON.stringify(vault));
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const bareCiphertext = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, plaintext);

  const [save, bareEncrypt] = await sideBySide(
    // What the store hands to local storage: the envelope's text.
    () => sealVaultText(vault, secret, first.salt),
    () => crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, plaintext),
    TIMING,
  );
  const [open, bareDecrypt] = await sideBySide(
    () => decryptVault(first, secret),
    () => crypto.subtle.decrypt({ name: "AES-GCM", iv }, key, bareCiphertext),
    TIMING,
  );
  return {
    save,
    bareEncrypt,
    open,
    bareDecrypt,
    bytes: plaintext.length,
    builtInBase64: typeof Uint8Array.prototype.toBase64 === "function",
  };
}
