// The entries of a ZIP archive as its central directory lists them, each inflated within a byte
// budget. The sizes an archive states are only claims: inflation is counted as it goes and stops
// as soon as the real output passes the budget, so a tiny file cannot expand without end. The
// compressed bytes are counted too, and no two entries may share bytes, so an archive cannot make
// the reader inflate one run of data again and again.
import { Inflate, strFromU8 } from "fflate";

export interface ZipEntryInfo {
  name: string;
  /** The uncompressed size the archive claims. */
  originalSize: number;
}

/** Thrown when the entries read would expand past the budget. */
export class ZipBudgetError extends Error {
  override name = "ZipBudgetError";
}

interface DirectoryRecord extends ZipEntryInfo {
  method: number;
  /** The compressed size. */
  size: number;
  localAt: number;
}

const END_OF_DIRECTORY = 0x06054b50;
const ZIP64_LOCATOR = 0x07064b50;
const ZIP64_END_OF_DIRECTORY = 0x06064b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;
const ZIP64_EXTRA = 0x0001;
const NO_32_BIT_VALUE = 0xffffffff;
const STORED = 0;
const DEFLATED = 8;
/** Compressed bytes fed per step: deflate expands at most about 1,032 times, so one step's
 *  output overshoots the budget by a few MiB at most. */
const INFLATE_STEP = 4096;

const u16 = (bytes: Uint8Array, at: number) => bytes[at] | (bytes[at + 1] << 8);
const u32 = (bytes: Uint8Array, at: number) =>
  (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
const u64 = (bytes: Uint8Array, at: number) => u32(bytes, at) + u32(bytes, at + 4) * 2 ** 32;

function malformed(): never {
  throw new Error("invalid zip data");
}

function inflateWithin(compressed: Uint8Array, budget: number): Uint8Array<ArrayBuffer> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  const inflater = new Inflate((chunk) => {
    total += chunk.length;
    if (total > budget) throw new ZipBudgetError("entry expands past the budget");
    chunks.push(chunk);
  });
  let at = 0;
  do {
    const next = Math.min(at + INFLATE_STEP, compressed.length);
    inflater.push(compressed.subarray(at, next), next === compressed.length);
    at = next;
  } while (at < compressed.length);
  const out = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    out.set(chunk, offset);
    offset += chunk.length;
  }
  return out;
}

/** Every record of the central directory, in its order. */
function directoryRecords(bytes: Uint8Array): DirectoryRecord[] {
  let end = bytes.length - 22;
  while (end >= 0 && u32(bytes, end) !== END_OF_DIRECTORY) {
    if (bytes.length - end > 65_557) malformed();
    end -= 1;
  }
  if (end < 0) malformed();
  let count = u16(bytes, end + 10);
  let entryAt = u32(bytes, end + 16);
  if (end >= 20 && u32(bytes, end - 20) === ZIP64_LOCATOR) {
    const zip64End = u64(bytes, end - 12);
    if (u32(bytes, zip64End) === ZIP64_END_OF_DIRECTORY) {
      count = u64(bytes, zip64End + 32);
      entryAt = u64(bytes, zip64End + 48);
    }
  }
  const records: DirectoryRecord[] = [];
  for (let index = 0; index < count; index += 1) {
    if (entryAt + 46 > bytes.length || u32(bytes, entryAt) !== DIRECTORY_ENTRY) malformed();
    const utf8Name = (u16(bytes, entryAt + 8) & 0x800) !== 0;
    const method = u16(bytes, entryAt + 10);
    let size = u32(bytes, entryAt + 20);
    let originalSize = u32(bytes, entryAt + 24);
    const nameLength = u16(bytes, entryAt + 28);
    const extraLength = u16(bytes, entryAt + 30);
    let localAt = u32(bytes, entryAt + 42);
    const nameAt = entryAt + 46;
    const name = strFromU8(bytes.subarray(nameAt, nameAt + nameLength), !utf8Name);
    // A zip64 extra field holds, in this order, each of these that the entry marks as too large.
    for (let at = nameAt + nameLength; at + 4 <= nameAt + nameLength + extraLength;) {
      if (u16(bytes, at) === ZIP64_EXTRA) {
        let field = at + 4;
        if (originalSize === NO_32_BIT_VALUE)
          [originalSize, field] = [u64(bytes, field), field + 8];
        if (size === NO_32_BIT_VALUE) [size, field] = [u64(bytes, field), field + 8];
        if (localAt === NO_32_BIT_VALUE) localAt = u64(bytes, field);
        break;
      }
      at += 4 + u16(bytes, at + 2);
    }
    entryAt = nameAt + nameLength + extraLength + u16(bytes, entryAt + 32);
    records.push({ name, originalSize, method, size, localAt });
  }
  return records;
}

/** Where a record's data starts; its local header and data lie inside the archive. */
function dataStart(bytes: Uint8Array, record: DirectoryRecord): number {
  const { localAt, size } = record;
  if (localAt + 30 > bytes.length || u32(bytes, localAt) !== LOCAL_HEADER) malformed();
  const dataAt = localAt + 30 + u16(bytes, localAt + 26) + u16(bytes, localAt + 28);
  if (dataAt + size > bytes.length) malformed();
  return dataAt;
}

/** Refuses records whose local header and data share a byte with another record's. */
function refuseOverlaps(spans: [start: number, end: number][]): void {
  spans.sort(([a], [b]) => a - b);
  for (let index = 1; index < spans.length; index += 1) {
    if (spans[index][0] < spans[index - 1][1]) malformed();
  }
}

/**
 * The entries `wanted` accepts, by name. Throws `ZipBudgetError` once their claimed or real
 * uncompressed sizes, or their compressed sizes, together pass `budget`, and a plain error for a
 * malformed archive.
 */
export function unzipWithin(
  bytes: Uint8Array,
  budget: number,
  wanted: (entry: ZipEntryInfo) => boolean,
): Map<string, Uint8Array<ArrayBuffer>> {
  const records = directoryRecords(bytes).filter((record) =>
    wanted({ name: record.name, originalSize: record.originalSize }),
  );
  const starts = records.map((record) => dataStart(bytes, record));
  refuseOverlaps(records.map((record, index) => [record.localAt, starts[index] + record.size]));
  const entries = new Map<string, Uint8Array<ArrayBuffer>>();
  let left = budget;
  let compressedLeft = budget;
  records.forEach((record, index) => {
    const { method, size, originalSize } = record;
    if (originalSize > left) throw new ZipBudgetError("entries claim more than the budget");
    const data = bytes.subarray(starts[index], starts[index] + size);
    let entry: Uint8Array<ArrayBuffer>;
    if (method === STORED) {
      if (size > left) throw new ZipBudgetError("entry is larger than the budget");
      entry = data.slice();
    } else if (method === DEFLATED) {
      if (size > compressedLeft) throw new ZipBudgetError("entries inflate more than the budget");
      compressedLeft -= size;
      entry = inflateWithin(data, left);
    } else {
      malformed();
    }
    left -= entry.length;
    entries.set(record.name, entry);
  });
  return entries;
}
