// One id per page load, so the premigration copy can tell later loads apart.
import { randomBytes, toHex } from "./base64";

let sessionId: string | undefined;

export function pageSessionId(): string {
  if (sessionId === undefined) {
    sessionId =
      typeof crypto.randomUUID === "function" ? crypto.randomUUID() : toHex(randomBytes(16));
  }
  return sessionId;
}
