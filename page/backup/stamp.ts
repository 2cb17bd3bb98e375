// Dates in exported file names, by UTC so a file's name does not depend on
// the time zone of the machine that wrote it.

/** "YYYY-MM-DD" of the given time (now by default) in UTC. */
export function utcDateStamp(time: number = Date.now()): string {
  const date = new Date(time);
  const month = String(date.getUTCMonth() + 1).padStart(2, "0");
  const day = String(date.getUTCDate()).padStart(2, "0");
  return `${String(date.getUTCFullYear()).padStart(4, "0")}-${month}-${day}`;
}
