/**
 * Runs inside the real page (bundled by support-load.ts and handed to the
 * driver): fills every store through the page's own store functions under the
 * page's own device key, so what is stored is exactly what the page writes.
 */
import type { LoginEntry } from "../../page/accounts/types";
import type { TotpAccount } from "../../page/accounts/totp/account";
import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { readDeviceKey } from "../../page/crypto/deviceKey";
import { openTotpStore } from "../../page/crypto/totpStore";
import { encryptVault } from "../../page/vault/vaultEnvelope";
import { openImageStore } from "../../page/images/store/imageStore";
import { buildVault } from "../../page/vault/document";
import { KEY_VAULT } from "../../page/storage/storageKeys";
import { setItemMirrored } from "../../page/storage/mirroredWrite";
import { registerStorageMirror } from "../../page/vault/storageMirror";
import type { VaultItem } from "../../page/vault/types";

export interface LoadSize {
  snippets: number;
  pictures: number;
  totp: number;
  logins: number;
}

const STAGES = ["询盘接待", "产品样品", "报价成交", "定制生产", "客户跟进", "物流清关", "售后争议"];
const ZH = ["报价", "样品", "发货", "付款", "折扣", "库存", "定制", "包装", "运费", "清关", "退款"];
const EN = ["thank", "you", "order", "ship", "samples", "price", "payment", "delivery", "best"];

function lcg(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

/** The generated snippets: titles "Snippet n", mixed Chinese and English texts. */
export function loadedSnippets(count: number, seed = 7): VaultItem[] {
  const random = lcg(seed);
  const pick = (list: string[]) => list[Math.floor(random() * list.length)];
  const words = (list: string[], n: number, gap: string) =>
    Array.from({ length: n }, () => pick(list)).join(gap);
  return Array.from({ length: count }, (_, i) => ({
    id: `load-${i}`,
    kind: "snippet",
    label: `Snippet ${i} ${words(ZH, 2, "")}`,
    secret: `${words(EN, 12, " ")} ${i}`,
    summary: words(ZH, 3, ""),
    folder: STAGES[i % STAGES.length],
    createdAt: 1_700_000_000_000 + i * 1000,
    updatedAt: 1_700_000_000_000 + i * 1000,
  }));
}

const BASE32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

/** Fills the stores; resolves with the device key text (for checks outside the page). */
export async function seedLoadedVault(size: LoadSize, pictureBase64: string): Promise<string> {
  // This bundle has modules of its own: its stores write through the mirror as the page's do.
  registerStorageMirror();
  const deviceKey = await readDeviceKey();
  if (!deviceKey) throw new Error("the page has no device key yet");
  const envelope = await encryptVault(
    buildVault(loadedSnippets(size.snippets), undefined, 1),
    deviceKey,
  );
  await setItemMirrored(localStorage, KEY_VAULT, JSON.stringify(envelope));

  const now = Date.now();
  const totp: TotpAccount[] = Array.from({ length: size.totp }, (_, i) => ({
    id: `totp-${i}`,
    issuer: `Issuer ${i}`,
    name: `agent${i}@example.com`,
    secret: Array.from({ length: 32 }, (_, j) => BASE32[(i * 7 + j * 13) % 32]).join(""),
    digits: 6,
    period: 30,
    algorithm: "SHA1",
    createdAt: now - i,
  }));
  await openTotpStore<TotpAccount>(deviceKey).replaceAll(totp);

  const logins: LoginEntry[] = Array.from({ length: size.logins }, (_, i) => ({
    type: "login",
    id: `login-${i}`,
    name: `Shop ${i}`,
    url: `https://shop${i}.example.com/login`,
    username: `agent${i}`,
    password: `pass-${i}-${"x".repeat(12)}`,
    note: "",
    createdAt: now - i,
    updatedAt: now - i,
  }));
  await openAccountItemStore<LoginEntry>(deviceKey).replaceAll(logins);

  const bytes = Uint8Array.from(atob(pictureBase64), (c) => c.charCodeAt(0));
  const picture = new Blob([bytes], { type: "image/png" });
  const images = await openImageStore(deviceKey);
  for (let i = 0; i < size.pictures; i++) await images.add(picture, `picture ${i}`);
  return deviceKey;
}

/** What the account stores hold, read through the page's own store functions. */
export async function accountCounts(): Promise<{ totp: number; logins: number }> {
  const deviceKey = await readDeviceKey();
  if (!deviceKey) throw new Error("the page has no device key");
  const [totp, logins] = await Promise.all([
    openTotpStore<TotpAccount>(deviceKey).list(),
    openAccountItemStore<LoginEntry>(deviceKey).list(),
  ]);
  return { totp: totp.length, logins: logins.length };
}
