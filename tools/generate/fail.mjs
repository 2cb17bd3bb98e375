// Stops the generator with a message; the build shows it and fails.
export function fail(message) {
  console.error(`generate: ${message}`);
  process.exit(1);
}
