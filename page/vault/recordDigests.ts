// The digests of stored records that the mirror file carries, each taken once per text: the
// start's check and the saves after it share one cache, so a record the check hashed is not
// hashed again by the first save.
import { recordDigest } from "./mirrorFile";

type Records = Record<string, string>;

/** Digests the records side by side; one that has kept its text since the last call is reused. */
export type RecordDigester = (records: Records) => Promise<Records>;

export function recordDigester(): RecordDigester {
  const known = new Map<string, { text: string; digest: Promise<string> }>();
  const digestOf = (key: string, text: string): Promise<string> => {
    const hit = known.get(key);
    if (hit && hit.text === text) return hit.digest;
    const digest = recordDigest(text);
    known.set(key, { text, digest });
    // A failed digest is taken again next time.
    digest.catch(() => {
      if (known.get(key)?.digest === digest) known.delete(key);
    });
    return digest;
  };
  return async (records) => {
    const entries = Object.entries(records);
    for (const key of known.keys()) if (!(key in records)) known.delete(key);
    const digests = await Promise.all(entries.map(([key, text]) => digestOf(key, text)));
    return Object.fromEntries(entries.map(([key], index) => [key, digests[index]!]));
  };
}
