// The bytes of the shell's storage mirror: every copied record as stored, under
// one write sequence number, each with the digest the same save took of it, so
// that a start can tell a whole record from a damaged one. The head comes before
// the records, and the head's digest of the bytes from the records on lets the
// shell tell a start that they are whole without sending them.
import { toBase64, utf8 } from "../crypto/base64";

const MIRROR_FORMAT = "quillet-storage-mirror";

/** Where the head ends: the shell splits the file here (mirror_read_head). */
export const RECORDS_MARKER = ',"records":';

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
  /**
   * SHA-256 (base64) of the file's bytes from `RECORDS_MARKER` to its end. Absent in files of
   * earlier versions, which a start reads whole.
   */
  recordsDigest?: string;
  records: Record<string, string>;
}

export type MirrorHead = Omit<MirrorFile, "records">;

const sha256 = async (bytes: Uint8Array<ArrayBuffer>): Promise<string> =>
  toBase64(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)));

/** The digest a mirror file carries for a record's text. */
export function recordDigest(text: string): Promise<string> {
  return sha256(utf8(text));
}

/** The bytes of a head and of what follows it, in one file. */
function joined(head: object, rest: Uint8Array): Uint8Array {
  const opening = utf8(JSON.stringify(head).slice(0, -1));
  const bytes = new Uint8Array(opening.length + rest.length);
  bytes.set(opening);
  bytes.set(rest, opening.length);
  return bytes;
}

const headOf = (seq: number, savedAt: number, digests?: Record<string, string>) => ({
  format: MIRROR_FORMAT,
  version: 1,
  seq,
  savedAt,
  digests,
});

const restOf = (records: string) => utf8(`${RECORDS_MARKER}${records}}`);

/**
 * The file's bytes as an earlier version wrote them, without the digest of its records; the
 * records' text goes in as it is, so it is encoded once.
 */
export function encodeMirror(
  seq: number,
  savedAt: number,
  records: string,
  digests?: Record<string, string>,
): Uint8Array {
  return joined(headOf(seq, savedAt, digests), restOf(records));
}

/**
 * The file's bytes as a save writes them: the head also carries the digest of the records. The
 * records' digests may still be on their way; both digests are taken side by side.
 */
export async function encodeMirrorFile(
  seq: number,
  savedAt: number,
  records: string,
  digests: Promise<Record<string, string>>,
): Promise<Uint8Array> {
  const rest = restOf(records);
  const [recordsDigest, recordDigests] = await Promise.all([sha256(rest), digests]);
  return joined({ ...headOf(seq, savedAt, recordDigests), recordsDigest }, rest);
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

/**
 * The head as the shell split it off the file (the text before `RECORDS_MARKER`), or undefined
 * when it is none.
 */
export function parseMirrorHead(text: string): MirrorHead | undefined {
  let value: unknown;
  try {
    value = JSON.parse(`${text}}`);
  } catch {
    return undefined;
  }
  const head = checkHead(value);
  if (!head || (head as Partial<MirrorFile>).records !== undefined) return undefined;
  if (head.recordsDigest !== undefined && typeof head.recordsDigest !== "string") return undefined;
  return head;
}

/** The file, or undefined when the bytes are not a whole mirror file. */
export function parseMirror(bytes: Uint8Array): MirrorFile | undefined {
  const value = parseJson(bytes);
  const head = checkHead(value);
  const records = (value as Partial<MirrorFile> | undefined)?.records;
  if (!head || !isTextMap(records)) return undefined;
  return { ...head, records };
}
