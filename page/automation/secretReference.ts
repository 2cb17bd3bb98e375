// The reference by which an outside program names a note: a fixed prefix and the item's id,
// percent-encoded. Only the canonical spelling of an id is accepted.
import { automationMessages } from "./messages";
import { AutomationCommandError } from "./types";

export const SECRET_REFERENCE_PREFIX = "quillet://secret/";

const badReference = () =>
  new AutomationCommandError("INVALID_SECRET_REFERENCE", automationMessages.badReference);

export function secretReference(id: string): string {
  if (id === "") {
    throw new AutomationCommandError("INVALID_SECRET_REFERENCE", automationMessages.emptyReference);
  }
  try {
    // Leaves exactly A-Z, a-z, 0-9 and - _ . ! ~ * ' ( ) unescaped, hex in upper case.
    return SECRET_REFERENCE_PREFIX + encodeURIComponent(id);
  } catch {
    throw badReference();
  }
}

export function parseSecretReference(reference: string): string {
  if (!reference.startsWith(SECRET_REFERENCE_PREFIX)) throw badReference();
  const encoded = reference.slice(SECRET_REFERENCE_PREFIX.length);
  if (encoded === "" || /[/?#]/.test(encoded)) throw badReference();
  let id: string;
  try {
    id = decodeURIComponent(encoded);
  } catch {
    throw badReference();
  }
  if (id === "" || secretReference(id) !== reference) throw badReference();
  return id;
}
