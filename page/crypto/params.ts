// Cipher parameters shared by every envelope writer.

/** PBKDF2-SHA-256 iteration count of every write. */
export const PBKDF2_ITERATIONS = 310000;
export const SALT_BYTES = 16;
export const IV_BYTES = 12;
/** PBKDF2-SHA-256 iteration count of the account lock's key wraps. */
export const LOCK_WRAP_ITERATIONS = 210000;
