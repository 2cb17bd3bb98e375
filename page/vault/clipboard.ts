// Every clipboard write of the page: through the desktop bridge when it is there, else the web
// clipboard.
import { desktopBridge } from "../bridge/desktop";

/**
 * Puts text on the clipboard: through the desktop bridge when it is there, else through the web
 * clipboard. Rejects when the copy fails.
 */
export async function copyToClipboard(text: string): Promise<void> {
  const bridge = desktopBridge();
  if (bridge && typeof bridge.copyText === "function") {
    await bridge.copyText(text);
    return;
  }
  const clipboard = globalThis.navigator?.clipboard;
  if (!clipboard || typeof clipboard.writeText !== "function") {
    throw new Error("clipboard unavailable");
  }
  await clipboard.writeText(text);
}

/** Puts PNG bytes on the clipboard: through the shell on the desktop, else the web view's own. */
export async function copyPngToClipboard(png: Uint8Array<ArrayBuffer>): Promise<void> {
  const bridge = desktopBridge();
  if (bridge?.copyImage) {
    await bridge.copyImage(png);
    return;
  }
  const blob = new Blob([png], { type: "image/png" });
  await navigator.clipboard.write([new ClipboardItem({ "image/png": blob })]);
}
