// The library text from its URL: through the shell on the desktop, which guards the
// fetch; in a plain browser by the page itself under the browser's own rules.
import { desktopBridge } from "../bridge/desktop";
import {
  BAD_LIBRARY_URL,
  LIBRARY_UNREACHABLE,
  NO_LIBRARY_URL,
  libraryStatusText,
} from "./messages";

class LibraryFetchError extends Error {}

function namesTheLibrary(error: unknown): error is Error {
  return error instanceof LibraryFetchError;
}

export async function fetchLibraryText(url: string): Promise<string> {
  const address = url.trim();
  if (!address) throw new Error(NO_LIBRARY_URL);
  const fetchShared = desktopBridge()?.fetchSharedLibrary;
  if (fetchShared) return fetchShared(address);
  let target: URL;
  try {
    target = new URL(address, globalThis.location?.href);
  } catch {
    throw new Error(BAD_LIBRARY_URL);
  }
  if (target.protocol !== "https:" && target.protocol !== "http:") throw new Error(BAD_LIBRARY_URL);
  try {
    const response = await fetch(target, { credentials: "omit", cache: "no-store" });
    if (!response.ok) throw new LibraryFetchError(libraryStatusText(response.status));
    return await response.text();
  } catch (error) {
    if (namesTheLibrary(error)) throw new Error(error.message, { cause: error });
    throw new Error(LIBRARY_UNREACHABLE, { cause: error });
  }
}
