// Adding a batch of picked, pasted or dropped files, one after another.
import { batchMessage, titleForFile } from "../galleryModel/gallery";
import { withSpaceCause } from "../store/abortCause";
import { displayedError } from "../store/messages";
import { checkImageFile } from "../store/pictures";
import { compressForStore } from "../compression/compression";
import { formatBytes } from "../store/storeOutcome";

export const SAVE_FAILED = "图片保存失败，请重试";

export interface AddTarget {
  addImage: (blob: Blob, title: string, folder?: string) => Promise<unknown>;
}

/** Adds the files and returns the batch's one message, with whether anything was added. */
export async function addPictureFiles(
  library: AddTarget,
  files: readonly File[],
  pasted: boolean,
  folder: string | undefined,
): Promise<{ message: string; added: number }> {
  const result = {
    added: 0,
    notAdded: 0,
    firstError: "",
    savedBytes: 0,
    failedCompressions: 0,
    lastNotice: "",
  };
  const notAdded = (message: string) => {
    result.notAdded += 1;
    if (result.firstError === "") result.firstError = message;
  };
  for (const file of files) {
    try {
      checkImageFile(file);
    } catch (error) {
      notAdded(displayedError(error, SAVE_FAILED));
      continue;
    }
    try {
      const outcome = await compressForStore(file);
      await library.addImage(outcome.blob, titleForFile(file.name, pasted, new Date()), folder);
      result.added += 1;
      result.savedBytes += outcome.saved;
      if (outcome.failed) result.failedCompressions += 1;
      if (outcome.notice !== "") result.lastNotice = outcome.notice;
    } catch (error) {
      notAdded(displayedError(await withSpaceCause(error, file.size), SAVE_FAILED));
    }
  }
  return { message: batchMessage(result, formatBytes), added: result.added };
}

function acceptsText(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return ["text", "search", "url", "email", "tel", "password", "number", ""].includes(target.type);
}

/**
 * The pictures of a paste event, or none when the paste is left to the page: no picture, or
 * a text field receiving a paste that also offers text. `types` may be empty in engines that
 * still answer `getData`, so the text is read as well.
 */
export function pastedPictures(event: ClipboardEvent): File[] {
  const data = event.clipboardData;
  if (!data) return [];
  let files = Array.from(data.files).filter((file) => file.type.startsWith("image/"));
  if (files.length === 0) {
    files = Array.from(data.items)
      .filter((item) => item.kind === "file" && item.type.startsWith("image/"))
      .map((item) => item.getAsFile())
      .filter((file): file is File => file !== null);
  }
  if (files.length === 0) return [];
  if (acceptsText(event.target)) {
    const offersText =
      Array.from(data.types).includes("text/plain") || data.getData("text/plain") !== "";
    if (offersText) return [];
  }
  return files;
}

export function draggingFiles(event: { dataTransfer: DataTransfer | null }): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes("Files");
}
