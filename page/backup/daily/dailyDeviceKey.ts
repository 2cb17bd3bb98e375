// The device key text the newest daily backup file carries: the key that opens
// this install's vault when the page's own key record can no longer be opened.
import { isDeviceKeyText } from "../../crypto/deviceKey";
import { KEY_DEVICE_KEY } from "../../storage/storageKeys";
import type { BackupStore } from "./dailyStores";

export async function newestDailyDeviceKey(store: BackupStore): Promise<string | undefined> {
  const [newest] = await store.list();
  if (!newest) return undefined;
  const file: unknown = JSON.parse(await store.read(newest.name));
  const settings = (file as { payload?: { localStorage?: Record<string, unknown> } } | null)
    ?.payload?.localStorage;
  const key = settings?.[KEY_DEVICE_KEY];
  return typeof key === "string" && isDeviceKeyText(key) ? key : undefined;
}
