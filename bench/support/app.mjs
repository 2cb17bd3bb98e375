// Ending an application run started under the driver, as a user's quit would.
export async function quitApp(app) {
  process.kill(app.pid, "SIGTERM");
  await app.exitCode(60_000);
  await app.close();
}
