// Cipher parameters shared by every envelope writer.

/** PBKDF2-SHA-256 iteration count of every write. */
export const PBKDF2_ITERATIONS = 310000;
export const SALT_BYTES = 16;
export const IV_BYTES = 12;
/** PBKDF2-SHA-256 iteration count of the account lock's key wraps. */
export const LOCK_WRAP_ITERATIONS = 210000;

/**
 * Highest iteration count a file brought in from outside may ask for, so a
 * damaged or hostile file cannot keep the page deriving for minutes.
 */
export const MAX_FILE_ITERATIONS = 5_000_000;

/** A whole count from 1 to `MAX_FILE_ITERATIONS`: what any stored record may ask a reader for. */
export function isFileIterationCount(value: unknown): value is number {
  return (
    typeof value === "number" &&
    Number.isSafeInteger(value) &&
    value >= 1 &&
    value <= MAX_FILE_ITERATIONS
  );
}

/** PBKDF2 iteration count of a sealed full backup file. */
export const FULL_BACKUP_ITERATIONS = 600_000;
