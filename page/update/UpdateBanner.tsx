// The banner announcing a newer desktop version, at the top of the full window's content.
import { useEffect, useState } from "react";
import { desktopBridge } from "../bridge/desktop";
import { KEY_UPDATE_DISMISSED } from "../storage/storageKeys";

export const UPDATE_CHECK_INTERVAL_MS = 86_400_000;

interface ShownUpdate {
  version: string;
  notes: string[];
}

function readDismissed(): string {
  try {
    return globalThis.localStorage?.getItem(KEY_UPDATE_DISMISSED) ?? "";
  } catch {
    return "";
  }
}

function storeDismissed(version: string): void {
  try {
    globalThis.localStorage?.setItem(KEY_UPDATE_DISMISSED, version);
  } catch {
    // Without storage the banner only stays hidden until the next start.
  }
}

export function UpdateBanner() {
  const [update, setUpdate] = useState<ShownUpdate | undefined>(undefined);
  const [dismissed, setDismissed] = useState(readDismissed);

  useEffect(() => {
    const checkUpdate = desktopBridge()?.checkUpdate;
    if (!checkUpdate) return;
    let live = true;
    const check = () => {
      checkUpdate().then(
        (answer) => {
          if (!live) return;
          setUpdate(
            answer.status === "available"
              ? { version: answer.version, notes: answer.notes }
              : undefined,
          );
        },
        () => {},
      );
    };
    check();
    const timer = setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, []);

  if (!update || update.version === dismissed) return null;
  return (
    <div className="update-banner" role="status">
      <div>
        <strong>{"有新版本 " + update.version}</strong>
        {update.notes.length > 0 && <p>{update.notes.join("；")}</p>}
      </div>
      <button
        type="button"
        className="primary"
        onClick={() =>
          void desktopBridge()
            ?.openUpdate?.()
            ?.catch(() => {})
        }
      >
        下载
      </button>
      <button
        type="button"
        onClick={() => {
          storeDismissed(update.version);
          setDismissed(update.version);
        }}
      >
        稍后
      </button>
    </div>
  );
}
