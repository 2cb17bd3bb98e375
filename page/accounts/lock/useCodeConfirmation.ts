// The "完成" of a recovery code view: records that the code was saved, and says so when the
// record could not be stored, so the code stays on screen.
import { useState } from "react";
import { confirmRecoveryCode } from "../../crypto/encryptedLock";

export const CONFIRM_FAILED = "保存失败，请重试";

export function useCodeConfirmation(onConfirmed: () => void): {
  confirm: () => void;
  error: string;
} {
  const [error, setError] = useState("");
  const confirm = () => {
    try {
      confirmRecoveryCode();
    } catch {
      setError(CONFIRM_FAILED);
      return;
    }
    setError("");
    onConfirmed();
  };
  return { confirm, error };
}
