// The content hash that links a snippet to the company version it came from. Stored
// hashes are compared with hashes of later files, so the text hashed must be the same
// on every install: JSON.stringify's output is fixed by the language (well-formed
// escapes for lone surrogates, \b \t \n \f \r, \u00xx for other controls).
import { CONTENT_FIELDS, type LibraryContent } from "./content";

/** cyrb53 (seed 0) over the UTF-16 code units of text, as a number below 2^53. */
export function cyrb53(text: string, seed = 0): number {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    h1 = Math.imul(h1 ^ unit, 2654435761);
    h2 = Math.imul(h2 ^ unit, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 4294967296 * (0x1fffff & h2) + (h1 >>> 0);
}

/** The compact JSON array of the content fields in their fixed order. */
export function contentText(content: LibraryContent): string {
  return JSON.stringify(CONTENT_FIELDS.map((field) => content[field]));
}

export function libraryHash(content: LibraryContent): string {
  return cyrb53(contentText(content)).toString(16);
}
