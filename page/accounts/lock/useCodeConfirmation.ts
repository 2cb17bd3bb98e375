// The "完成" of a recovery code view: records that the code was saved, and says so when the
// record could not be stored, so the code stays on screen.
import { useState } from "react";
import { confirmRecoveryCode } from "../../crypto/encryptedLock";
import { isQuotaError, saveMessages } from "../../vault/saveMessages";

export const CONFIRM_FAILED = "保存失败，请重试";

export function useCodeConfirmation(onConfirmed: () => void): {
  confirm: () => Promise<void>;
  error: string;
} {
  const [error, setError] = useState("");
  const confirm = async () => {
    try {
      await confirmRecoveryCode();
    } catch (failure) {
      setError(isQuotaError(failure) ? saveMessages.storageFull : CONFIRM_FAILED);
      return;
    }
    setError("");
    onConfirmed();
  };
  return { confirm, error };
}
