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
