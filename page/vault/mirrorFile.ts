// The bytes of the shell's storage mirror: every copied record as stored, under
// one write sequence number, each with the digest the same save took of it, so
// that a start can tell a whole record from a damaged one.
import { toBase64, utf8 } from "../crypto/base64";

const MIRROR_FORMAT = "quillet-storage-mirror";

export interface MirrorFile {
  format: typeof MIRROR_FORMAT;
  version: 1;
  seq: number;
  /** When the page wrote it, ms. */
  savedAt: number;
  /**
   * SHA-256 (base64) of each record's text. Absent in files of earlier versions, whose records
   * can only prove themselves by opening.
   */
  digests?: Record<string, string>;
  records: Record<string, string>;
}

type MirrorHead = Omit<MirrorFile, "records">;

/** The digest a mirror file carries for a record's text. */
export async function recordDigest(text: string): Promise<string> {
  return toBase64(new Uint8Array(await crypto.subtle.digest("SHA-256", utf8(text))));
}

/** The file's bytes; the records' text goes in as it is, so it is encoded once. */
export function encodeMirror(
  seq: number,
  savedAt: number,
  records: string,
  digests?: Record<string, string>,
): Uint8Array {
  const head = JSON.stringify({ format: MIRROR_FORMAT, version: 1, seq, savedAt, digests });
  return new TextEncoder().encode(`${head.slice(0, -1)},"records":${records}}`);
}

function isTextMap(value: unknown): value is Record<string, string> {
  return (
    typeof value === "object" &&
    value !== null &&
    !Array.isArray(value) &&
    Object.values(value).every((entry) => typeof entry === "string")
  );
}

function checkHead(value: unknown): MirrorHead | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const file = value as Partial<MirrorFile>;
  if (file.format !== MIRROR_FORMAT || file.version !== 1) return undefined;
  if (!Number.isSafeInteger(file.seq) || (file.seq ?? 0) < 1) return undefined;
  if (typeof file.savedAt !== "number" || !Number.isFinite(file.savedAt)) return undefined;
  if (file.digests !== undefined && !isTextMap(file.digests)) return undefined;
  return file as MirrorHead;
}

function parseJson(bytes: Uint8Array): unknown {
  try {
    return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    return undefined;
  }
}

/** The file, or undefined when the bytes are not a whole mirror file. */
export function parseMirror(bytes: Uint8Array): MirrorFile | undefined {
  const value = parseJson(bytes);
  const head = checkHead(value);
  const records = (value as Partial<MirrorFile> | undefined)?.records;
  if (!head || !isTextMap(records)) return undefined;
  return { ...head, records };
}
