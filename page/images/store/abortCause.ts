// WebKit's IndexedDB ends a picture write on a full disk with a bare abort: no
// error, no quota signal. Only the free space of the data folder tells it apart.
import { desktopBridge, type QuilletDesktop } from "../../bridge/desktop";
import { BareAbortError } from "./idb";

/** Room a picture write needs beyond its own bytes (the database's pages and journal). */
const WRITE_MARGIN_BYTES = 1024 * 1024;

class NoRoomForPictureError extends Error {
  constructor(cause: unknown) {
    super("The picture was not stored: the disk is full", { cause });
    // Named so the quota test of the messages catches it.
    this.name = "QuotaExceededError";
  }
}

/**
 * The error as it came, or a quota error when it is a bare abort and the data folder has less
 * room left than the write needed. Without the shell's answer nothing is claimed.
 */
export async function withSpaceCause(
  error: unknown,
  writeBytes: number,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<unknown> {
  if (!(error instanceof BareAbortError) || typeof bridge?.dataFreeSpace !== "function") {
    return error;
  }
  try {
    const free = await bridge.dataFreeSpace();
    return free < writeBytes + WRITE_MARGIN_BYTES ? new NoRoomForPictureError(error) : error;
  } catch {
    return error;
  }
}
