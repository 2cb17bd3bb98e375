// A safety copy left by a restore that could not finish is the only copy of the old contents:
// while it is there, a restore dialog offers nothing but putting it back.
import { useCallback, useEffect, useState } from "react";
import { SAFETY_COPY_FIRST } from "./errors";
import { restoreSafetyCopy } from "./restore";
import { hasSafetyCopy } from "./safetyCopy";

export interface SafetyCopyState {
  /** Whether a safety copy is left; checked when the dialog opens and after a failed restore. */
  left: boolean;
  recheck: () => Promise<void>;
  /** Puts the copy back and reloads the page; a failure shows in the dialog's error line. */
  putBack: () => void;
}

/** The dialog's own working flag and error line, which putting the copy back uses. */
export interface DialogStatus {
  setBusy: (busy: boolean) => void;
  setError: (error: string) => void;
}

function reloadPage(): void {
  location.reload();
}

export function useSafetyCopy({ setBusy, setError }: DialogStatus): SafetyCopyState {
  const [left, setLeft] = useState(false);
  const recheck = useCallback(async () => setLeft(await hasSafetyCopy()), []);

  useEffect(() => {
    let live = true;
    void hasSafetyCopy().then((found) => {
      if (live) setLeft(found);
    });
    return () => {
      live = false;
    };
  }, []);

  const putBack = async () => {
    setError("");
    setBusy(true);
    try {
      if (await restoreSafetyCopy()) {
        // Stays busy until the page is gone.
        reloadPage();
        return;
      }
      setLeft(false);
    } catch {
      setError("没能恢复，请再试一次");
    }
    setBusy(false);
  };
  return { left, recheck, putBack: () => void putBack() };
}

export function SafetyCopyNotice({ busy, onPutBack }: { busy: boolean; onPutBack: () => void }) {
  return (
    <div className="sheet-warning backup-leftover">
      <span>
        上一次导入没有完成。
        <br />
        {SAFETY_COPY_FIRST}
      </span>
      <button type="button" disabled={busy} onClick={onPutBack}>
        恢复导入前的内容
      </button>
    </div>
  );
}
