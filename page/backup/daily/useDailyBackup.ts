// Schedules the daily backup attempts while the page lives.
import { useEffect } from "react";
import { resealOwedBackups } from "./dailyAccountPart";
import { autoBackupEnabled, runDailyBackup } from "./dailyRun";
import { pickBackupStore } from "./dailyStores";

export const FIRST_ATTEMPT_DELAY_MS = 8_000;
export const ATTEMPT_INTERVAL_MS = 1_800_000;
/** Dispatched on the window after an attempt that saved or failed. */
export const AUTO_BACKUP_EVENT = "quillet-auto-backup";

/**
 * Starts attempts once `ready`; an attempt due while the last one runs is dropped.
 * A re-seal of the older backups still owed by the account lock runs at once.
 */
export function useDailyBackup(ready: boolean): void {
  useEffect(() => {
    if (!ready) return;
    // A failure keeps the debt for the next start or unlock.
    resealOwedBackups().catch(() => {});
    let running = false;
    let interval: ReturnType<typeof setInterval> | undefined;
    const attempt = async () => {
      if (running) return;
      running = true;
      try {
        const result = await runDailyBackup(pickBackupStore(), autoBackupEnabled());
        if (result !== "skipped") window.dispatchEvent(new Event(AUTO_BACKUP_EVENT));
      } finally {
        running = false;
      }
    };
    const first = setTimeout(() => {
      void attempt();
      interval = setInterval(() => void attempt(), ATTEMPT_INTERVAL_MS);
    }, FIRST_ATTEMPT_DELAY_MS);
    return () => {
      clearTimeout(first);
      clearInterval(interval);
    };
  }, [ready]);
}
