// Run: node bench/crypto/vault-save.mjs   (or bench/crypto/run; part of `make bench`)
//
// Encrypted vault save and open of 10,000 items with a cached key, measured
// side by side with a bare AES-GCM of the same bytes, plus the cost of one
// uncached PBKDF2 derivation. Loads the page's TypeScript through Vite's SSR
// loader, so nothing is built first.
import { performance } from "node:perf_hooks";
import { median, pageModules, sideBySide } from "../support/measure.mjs";

const ITEMS = 10_000;
const RUNS = 15;
// Hardware AES-GCM runs at gigabytes per second, so the JSON text, UTF-8 and
// base64 around it dominate a save; opening also normalises every item.
const SAVE_CEILING = 10;
const OPEN_CEILING = 30;

// The bare operation is short; it repeats so that timer noise stays small.
const TIMING = { runs: RUNS, bareRepeat: 10 };

function sampleVault(normalizeVault) {
  const stages = [
    "询盘接待",
    "产品样品",
    "报价成交",
    "定制生产",
    "客户跟进",
    "物流清关",
    "售后争议",
  ];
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

// One module graph: the benchmark and the page share the key cache.
const server = await pageModules();
const { normalizeVault } = await server.ssrLoadModule("/page/vault/document.ts");
const { encryptVault, decryptVault, sealVaultText } = await server.ssrLoadModule(
  "/page/crypto/vaultEnvelope.ts",
);
const { deriveKey } = await server.ssrLoadModule("/page/crypto/deriveKey.ts");
const { fromBase64 } = await server.ssrLoadModule("/page/crypto/base64.ts");
const { PBKDF2_ITERATIONS } = await server.ssrLoadModule("/page/crypto/params.ts");

const vault = sampleVault(normalizeVault);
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

const derivations = [];
for (let i = 0; i < 5; i += 1) {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const start = performance.now();
  await deriveKey(secret, salt, PBKDF2_ITERATIONS);
  derivations.push(performance.now() - start);
}
const derivation = median(derivations);

const mib = (plaintext.length / 1048576).toFixed(1);
const saveRatio = save / bareEncrypt;
const openRatio = open / bareDecrypt;
console.log(
  `vault save, ${ITEMS} items (${mib} MiB), cached key: ${save.toFixed(1)} ms vs bare AES-GCM ${bareEncrypt.toFixed(1)} ms = ${saveRatio.toFixed(2)}x (ceiling ${SAVE_CEILING}x)`,
);
console.log(
  `vault open, ${ITEMS} items, cached key: ${open.toFixed(1)} ms vs bare AES-GCM ${bareDecrypt.toFixed(1)} ms = ${openRatio.toFixed(2)}x (ceiling ${OPEN_CEILING}x)`,
);
console.log(
  `uncached PBKDF2-SHA-256 at ${PBKDF2_ITERATIONS} iterations: ${derivation.toFixed(1)} ms, paid once per salt and secret in a page load`,
);
await server.close();
process.exit(saveRatio <= SAVE_CEILING && openRatio <= OPEN_CEILING ? 0 : 1);
