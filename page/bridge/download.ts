// Files the page exports are offered as downloads of an object URL. The desktop
// shell saves them into the user's Downloads folder and reports where each went
// or why it failed; a plain browser says nothing of the end.

import { desktopBridge, type QuilletDownloadEnd } from "./desktop";

/** How long the object URL stays valid after the click when nobody reports the end. */
const REVOKE_AFTER_MS = 60_000;

export type DownloadResult =
  /** The shell wrote the file: its name inside `folder`. */
  | { state: "saved"; name: string; folder: string }
  /** The shell could not write it; `folder` is where it was to go ("" when none was found). */
  | { state: "failed"; folder: string }
  /** A plain browser took the download over; its end is not known. */
  | { state: "started" };

function clickDownload(url: string, fileName: string): void {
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
  }
}

function resultOf(end: QuilletDownloadEnd): DownloadResult {
  return end.ok && end.name
    ? { state: "saved", name: end.name, folder: end.folder }
    : { state: "failed", folder: end.folder };
}

/**
 * Downloads a file made of the given pieces and settles when its end is
 * known. The pieces go into the Blob as they are, so a large text is never
 * joined into one more string.
 */
export async function downloadFile(
  parts: readonly BlobPart[],
  fileName: string,
  type: string,
): Promise<DownloadResult> {
  const url = URL.createObjectURL(new Blob(parts as BlobPart[], { type }));
  const watch = desktopBridge()?.onDownloadEnd;
  let ended: Promise<QuilletDownloadEnd> | undefined;
  let stop: (() => void) | undefined;
  if (watch) {
    let report: (end: QuilletDownloadEnd) => void = () => {};
    ended = new Promise((resolve) => (report = resolve));
    // The listener is in place before the click, so even a quick end is heard.
    stop = await watch((end) => {
      if (end.url === url) report(end);
    }).catch(() => undefined);
  }
  try {
    clickDownload(url, fileName);
  } catch (failure) {
    stop?.();
    URL.revokeObjectURL(url);
    throw failure;
  }
  if (!ended || !stop) {
    setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
    return { state: "started" };
  }
  try {
    return resultOf(await ended);
  } finally {
    stop();
    URL.revokeObjectURL(url);
  }
}

/** Where a saved file went, for the export's success text. */
export const savedWhereText = (saved: { name: string; folder: string }) =>
  "保存在 " + saved.folder + "，文件名「" + saved.name + "」";

/** The failure text of a download the shell could not write. */
export const downloadFailedText = (folder: string) =>
  folder ? "文件没能保存到 " + folder + "，请检查这个文件夹后再试一次" : "文件没能保存，请再试一次";
