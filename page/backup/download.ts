// Files the page exports are offered as downloads of an object URL; the
// desktop shell saves them into the user's Downloads folder.

/** How long the object URL stays valid after the click, so the download can start. */
const REVOKE_AFTER_MS = 60_000;

/**
 * Downloads a file made of the given pieces. The pieces go into the Blob
 * as they are, so a large text is never joined into one more string.
 */
export function downloadFile(parts: readonly BlobPart[], fileName: string, type: string): void {
  const blob = new Blob(parts as BlobPart[], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
  }
}
