// Writing the vault's phrases as a company library file, for whoever maintains it.
import { utcDateStamp } from "../backup";
import { downloadFile, type DownloadResult } from "../bridge/download";
import { kindOf, type VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";
import { CONTENT_FIELDS, DEFAULT_LIBRARY_FOLDER, libraryContent } from "./content";

export const LIBRARY_FORMAT = "quillet-shared-library";

export function exportLibrary(items: readonly VaultItem[], now: number): string {
  const entries = items
    .filter((item) => kindOf(item) === "snippet" && !isTrashed(item) && item.secret.trim() !== "")
    .map((item) => {
      const content = libraryContent(item);
      const entry: Record<string, unknown> = {
        id: item.shared?.id ?? item.id,
        folder: item.folder || item.snippetMeta?.stage || DEFAULT_LIBRARY_FOLDER,
      };
      for (const field of CONTENT_FIELDS) entry[field] = content[field];
      return entry;
    });
  const file = { format: LIBRARY_FORMAT, version: 1, updatedAt: now, items: entries };
  return JSON.stringify(file, null, 2) + "\n";
}

export function libraryFileName(now: number): string {
  return "quillet-company-library-" + utcDateStamp(now) + ".json";
}

/** Offers the export as a download; settles when the download ended. */
export function downloadLibraryFile(
  items: readonly VaultItem[],
  now = Date.now(),
): Promise<DownloadResult> {
  return downloadFile([exportLibrary(items, now)], libraryFileName(now), "application/json");
}
