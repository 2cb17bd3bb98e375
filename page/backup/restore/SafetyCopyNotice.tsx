// A safety copy left by a restore that could not finish is the only copy of the old contents:
// while it is there, a restore dialog offers nothing but putting it back. Putting it back is a
// restore like any other: over a locked account area it asks for the password first.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { restoreNeedsAccountSecret } from "./accountCheck";
import { useAccountSecretGate } from "./AccountSecretStep";
import { SAFETY_COPY_FIRST } from "../errors";
import { readSafetyCopySnapshot, restoreSafetyCopy } from "./restore";
import { hasSafetyCopy } from "./safetyCopy";

export interface SafetyCopyState {
  /** Whether a safety copy is left; checked when the dialog opens and after a failed restore. */
  left: boolean;
  recheck: () => Promise<void>;
  /** Puts the copy back and reloads the page; a failure shows in the dialog's error line. */
  putBack: () => void;
  /** The account password step while it is asked for, else null: shown in the dialog's place. */
  step: ReactNode;
}

/** The dialog's own working flag and error line, which putting the copy back uses. */
export interface DialogStatus {
  setBusy: (busy: boolean) => void;
  setError: (error: string) => void;
  onClose: () => void;
}

function reloadPage(): void {
  location.reload();
}

export function useSafetyCopy({ setBusy, setError, onClose }: DialogStatus): SafetyCopyState {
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

  const secretGate = useAccountSecretGate(setError, () => void putBack(true), onClose);
  const putBack = async (secretChecked = false) => {
    setError("");
    setBusy(true);
    try {
      const snapshot = await readSafetyCopySnapshot();
      if (snapshot !== null && !secretChecked && restoreNeedsAccountSecret(snapshot)) {
        setBusy(false);
        secretGate.ask();
        return;
      }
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
  return { left, recheck, putBack: () => void putBack(), step: secretGate.step };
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
