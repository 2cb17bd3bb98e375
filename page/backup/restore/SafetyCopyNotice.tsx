// A safety copy left by a restore that could not finish may be the only copy of the old
// contents. When it holds what the page stores now it is dropped without a word; otherwise a
// restore dialog says what putting it back would replace, and offers that or keeping today's
// records, and nothing else until the user chose. Putting it back is a restore like any other:
// over a locked account area it asks for the password first.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { writesClosed } from "../../storage/writeGate";
import { restoreNeedsAccountSecret } from "./accountCheck";
import { useAccountSecretGate } from "./AccountSecretStep";
import { SAFETY_COPY_FIRST } from "../errors";
import {
  judgeLeftoverCopy,
  keepStoredOverLeftoverCopy,
  readSafetyCopySnapshot,
  restoreSafetyCopy,
} from "./restore";

export interface SafetyCopyState {
  /** Whether a safety copy is left; judged when the dialog opens and after a failed restore. */
  left: boolean;
  /** What putting the copy back would replace; empty while none is left. */
  words: string;
  recheck: () => Promise<void>;
  /** Puts the copy back and reloads the page; a failure shows in the dialog's error line. */
  putBack: () => void;
  /** Drops the copy and keeps what is stored now; a failure shows in the error line. */
  keep: () => void;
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
  const [words, setWords] = useState("");
  const recheck = useCallback(async () => setWords((await judgeLeftoverCopy()) ?? ""), []);

  useEffect(() => {
    let live = true;
    void judgeLeftoverCopy().then((found) => {
      if (live) setWords(found ?? "");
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
      setWords("");
    } catch {
      setError("没能恢复，请再试一次");
    }
    setBusy(false);
  };

  const keep = async () => {
    setError("");
    setBusy(true);
    try {
      await keepStoredOverLeftoverCopy();
      // Left closed by a restore that could not roll back: the page starts again over what
      // it keeps.
      if (writesClosed()) {
        reloadPage();
        return;
      }
      setWords("");
    } catch {
      setError("没能丢掉导入前的内容，请再试一次");
    }
    setBusy(false);
  };

  return {
    left: words !== "",
    words,
    recheck,
    putBack: () => void putBack(),
    keep: () => void keep(),
    step: secretGate.step,
  };
}

export interface SafetyCopyNoticeProps {
  words: string;
  busy: boolean;
  onPutBack: () => void;
  onKeep: () => void;
}

export function SafetyCopyNotice({ words, busy, onPutBack, onKeep }: SafetyCopyNoticeProps) {
  return (
    <div className="sheet-warning backup-leftover">
      <span>
        {words}
        <br />
        {SAFETY_COPY_FIRST}
      </span>
      <button type="button" disabled={busy} onClick={onPutBack}>
        恢复导入前的内容
      </button>
      <button type="button" disabled={busy} onClick={onKeep}>
        保留现在的内容
      </button>
    </div>
  );
}
