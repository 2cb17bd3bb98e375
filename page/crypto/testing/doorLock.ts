// A door-lock record as earlier versions wrote it: the PBKDF2 hash of the password.
import { pbkdf2Sync, randomBytes } from "node:crypto";

export function doorLockRecord(password: string, extra: Record<string, unknown> = {}): string {
  const salt = randomBytes(16);
  const iterations = 1000;
  return JSON.stringify({
    version: 1,
    salt: salt.toString("base64"),
    hash: pbkdf2Sync(password, salt, iterations, 32, "sha256").toString("base64"),
    iterations,
    ...extra,
  });
}
