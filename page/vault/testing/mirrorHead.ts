// What the shell's mirror_read_head answers for a file's bytes, for the fake shells: the text
// before the first `,"records":` (when it is UTF-8) and the digest of the bytes from there on.
import type { QuilletMirrorHead } from "../../bridge/desktop";
import { toBase64 } from "../../crypto/base64";
import { RECORDS_MARKER } from "../mirrorFile";

const MARKER = new TextEncoder().encode(RECORDS_MARKER);

function markerAt(bytes: Uint8Array): number {
  outer: for (let at = 0; at + MARKER.length <= bytes.length; at += 1) {
    for (let i = 0; i < MARKER.length; i += 1) {
      if (bytes[at + i] !== MARKER[i]) continue outer;
    }
    return at;
  }
  return -1;
}

/**
 * The file with other records after its head as it was, as damage on disk leaves it; a file
 * without that head is written whole as an earlier version did.
 */
export function withRecords(bytes: Uint8Array, records: Record<string, string>): Uint8Array {
  const at = markerAt(bytes);
  const rest = new TextEncoder().encode(`${RECORDS_MARKER}${JSON.stringify(records)}}`);
  const head = bytes.subarray(0, Math.max(at, 0));
  const file = new Uint8Array(head.length + rest.length);
  file.set(head);
  file.set(rest, head.length);
  return file;
}

export async function mirrorHeadReply(bytes: Uint8Array): Promise<QuilletMirrorHead> {
  const at = markerAt(bytes);
  if (at < 0) return { head: null, recordsDigest: null };
  let head: string;
  try {
    head = new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(0, at));
  } catch {
    return { head: null, recordsDigest: null };
  }
  const digest = await crypto.subtle.digest("SHA-256", bytes.slice(at));
  return { head, recordsDigest: toBase64(new Uint8Array(digest)) };
}
