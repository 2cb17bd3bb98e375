// Picture titles and folder names: white space collapsed, cut by code points.
import { FOLDER_NAME_MAX, TITLE_MAX, type ImageFolder } from "./records";
import { imageMessages } from "./messages";

function collapse(text: string): string {
  return text.trim().replace(/\s+/g, " ");
}

function firstCodePoints(text: string, count: number): string {
  return Array.from(text).slice(0, count).join("");
}

/** A picture title: collapsed and cut to 40 code points, or the fallback when that is empty. */
export function clipImageTitle(text: string, fallback = ""): string {
  const clipped = firstCodePoints(collapse(text), TITLE_MAX);
  return clipped !== "" ? clipped : firstCodePoints(fallback.trim(), TITLE_MAX);
}

export function imageFolderName(text: string): string {
  return firstCodePoints(collapse(text), FOLDER_NAME_MAX);
}

/** The folder a text names, compared in lower case; none for an empty text. */
export function findImageFolder(
  folders: readonly ImageFolder[],
  text: string,
): ImageFolder | undefined {
  const wanted = imageFolderName(text).toLowerCase();
  if (wanted === "") return undefined;
  return folders.find((folder) => folder.name.toLowerCase() === wanted);
}

/** The name to store for a new or renamed folder; `except` is the folder being renamed. */
export function validNewFolderName(
  folders: readonly ImageFolder[],
  text: string,
  except?: ImageFolder,
): string {
  const name = imageFolderName(text);
  if (name === "") throw new Error(imageMessages.folderNameEmpty);
  if (Array.from(collapse(text)).length > FOLDER_NAME_MAX) {
    throw new Error(imageMessages.folderNameLong);
  }
  const lower = name.toLowerCase();
  if (folders.some((folder) => folder !== except && folder.name.toLowerCase() === lower)) {
    throw new Error(imageMessages.folderNameTaken);
  }
  return name;
}

export const FOLDER_COLOR = /^#[0-9a-fA-F]{6}$/;
