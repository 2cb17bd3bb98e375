// The bytes of the shell's storage mirror: every copied record as stored, under
// one write sequence number.

const MIRROR_FORMAT = "quillet-storage-mirror";

export interface MirrorFile {
  format: typeof MIRROR_FORMAT;
  version: 1;
  seq: number;
  /** When the page wrote it, ms. */
  savedAt: number;
  records: Record<string, string>;
}

/** The file's bytes; the records' text goes in as it is, so it is encoded once. */
export function encodeMirror(seq: number, savedAt: number, records: string): Uint8Array {
  const head = JSON.stringify({ format: MIRROR_FORMAT, version: 1, seq, savedAt });
  return new TextEncoder().encode(`${head.slice(0, -1)},"records":${records}}`);
}

/** The file, or undefined when the bytes are not a whole mirror file. */
export function parseMirror(bytes: Uint8Array): MirrorFile | undefined {
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null) return undefined;
  const file = value as Partial<MirrorFile>;
  if (file.format !== MIRROR_FORMAT || file.version !== 1) return undefined;
  if (!Number.isSafeInteger(file.seq) || (file.seq ?? 0) < 1) return undefined;
  if (typeof file.savedAt !== "number" || !Number.isFinite(file.savedAt)) return undefined;
  const records = file.records;
  if (typeof records !== "object" || records === null || Array.isArray(records)) return undefined;
  if (!Object.values(records).every((entry) => typeof entry === "string")) return undefined;
  return file as MirrorFile;
}
