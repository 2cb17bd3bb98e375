// Shrinking a new picture through the desktop's compression command before it is stored.
// Any failure keeps the picture as it was; only a used-up monthly allowance stops the add.
import { desktopBridge, type QuilletDesktop } from "../../bridge/desktop";
import { hasPictureSignature } from "./compressedResult";
import { userCompressionKey } from "./compressionKey";
import {
  MONTHLY_COMPRESSIONS,
  advanceRotation,
  countCompression,
  markKeyBad,
  monthlyCompressions,
  readRotation,
  rotationOrder,
} from "./compressionUsage";
import { imageSize } from "../store/pictures";
import type { StoreOutcome } from "../store/storeOutcome";
import { formatBytes } from "../store/storeOutcome";

declare const __QUILLETT_COMPRESSION_KEYS__: string | undefined;

export type CompressOutcome = StoreOutcome;

export interface CompressReply {
  ok: boolean;
  bytes?: Uint8Array;
  reason?: string;
}

export interface CompressDeps {
  bridge?: Pick<QuilletDesktop, "compressImage">;
  storage?: Storage;
  clock?: () => Date;
  /** The default service keys; the build's list unless given. */
  defaultKeys?: readonly string[];
  /** Resolves when the blob decodes as a picture; the real decoder unless given. */
  decode?: (picture: Blob) => Promise<unknown>;
}

export const compressionMessages = {
  allowanceUsed: "本月图片压缩次数已用完（100/100），下个月 1 号恢复",
  keptOriginal: "，已保存原图",
  network: "没有连上压缩服务",
  key: "压缩服务的密钥不能用",
  limit: "压缩服务本月额度用完",
  service: "压缩服务暂时不可用",
  alreadySmall: "已经很小，保持原样",
} as const;

const COMPRESSIBLE = new Set(["image/png", "image/jpeg", "image/webp"]);

/** The default service keys fixed when the page was built (comma-separated, may be empty). */
export function builtinCompressionKeys(): string[] {
  const list =
    typeof __QUILLETT_COMPRESSION_KEYS__ === "string" ? __QUILLETT_COMPRESSION_KEYS__ : "";
  return list
    .split(",")
    .map((key) => key.trim())
    .filter((key) => key !== "");
}

function reasonText(reason: string | undefined): string {
  switch (reason) {
    case "network":
      return compressionMessages.network;
    case "key":
      return compressionMessages.key;
    case "limit":
      return compressionMessages.limit;
    default:
      return compressionMessages.service;
  }
}

async function ask(
  compress: NonNullable<QuilletDesktop["compressImage"]>,
  bytes: Uint8Array,
  key: string,
): Promise<CompressReply> {
  try {
    return await compress(bytes, key);
  } catch {
    return { ok: false, reason: "service" };
  }
}

/**
 * A smaller answer replaces the picture, so it counts only when it is a decodable picture of
 * the given type; one that is not smaller is never stored.
 */
async function checkedReply(
  reply: CompressReply,
  original: number,
  type: string,
  decode: (picture: Blob) => Promise<unknown>,
): Promise<CompressReply> {
  if (!reply.ok) return reply;
  const bytes = reply.bytes;
  if (!(bytes instanceof Uint8Array)) return { ok: false, reason: "service" };
  if (bytes.length >= original) return reply;
  if (!hasPictureSignature(bytes, type)) return { ok: false, reason: "service" };
  try {
    await decode(new Blob([new Uint8Array(bytes)], { type }));
  } catch {
    return { ok: false, reason: "service" };
  }
  return reply;
}

export async function compressForStore(
  picture: Blob,
  deps: CompressDeps = {},
): Promise<CompressOutcome> {
  const bridge = "bridge" in deps ? deps.bridge : desktopBridge();
  const compress = bridge?.compressImage;
  const untouched: CompressOutcome = { blob: picture, saved: 0, failed: false, notice: "" };
  if (!compress || !COMPRESSIBLE.has(picture.type)) return untouched;
  const storage = deps.storage ?? globalThis.localStorage;
  const now = (deps.clock ?? (() => new Date()))();
  const decode = deps.decode ?? imageSize;
  // Without any key compression is off: the picture is stored as it is, with nothing to report.
  const ownKey = await userCompressionKey(storage);
  const keys = ownKey !== "" ? [] : (deps.defaultKeys ?? builtinCompressionKeys());
  if (ownKey === "" && keys.length === 0) return untouched;
  if (monthlyCompressions(storage, now) >= MONTHLY_COMPRESSIONS) {
    throw new Error(compressionMessages.allowanceUsed);
  }
  const bytes = new Uint8Array(await picture.arrayBuffer());
  const tryKey = async (key: string) =>
    checkedReply(await ask(compress, bytes, key), bytes.length, picture.type, decode);

  let reply: CompressReply = { ok: false, reason: "service" };
  if (ownKey !== "") {
    reply = await tryKey(ownKey);
  } else {
    for (const index of rotationOrder(readRotation(storage, now), keys.length)) {
      reply = await tryKey(keys[index]);
      if (reply.ok) {
        advanceRotation(storage, now, index, keys.length);
        break;
      }
      if (reply.reason !== "key" && reply.reason !== "limit") break;
      markKeyBad(storage, now, index);
    }
  }

  if (!reply.ok || !reply.bytes) {
    return {
      blob: picture,
      saved: 0,
      failed: true,
      notice: reasonText(reply.reason) + compressionMessages.keptOriginal,
    };
  }
  countCompression(storage, now);
  const after = reply.bytes.length;
  if (after >= bytes.length) {
    return { blob: picture, saved: 0, failed: false, notice: compressionMessages.alreadySmall };
  }
  return {
    blob: new Blob([new Uint8Array(reply.bytes)], { type: picture.type }),
    saved: bytes.length - after,
    failed: false,
    notice: "已压缩 " + formatBytes(bytes.length) + " → " + formatBytes(after),
  };
}
