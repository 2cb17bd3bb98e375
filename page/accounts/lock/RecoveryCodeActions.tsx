// The buttons under a recovery code: copy it, and "完成" once the user ticked that it is saved;
// below them the note when the confirmation could not be stored.
import { CopyCodeButton } from "./CopyCodeButton";
import type { useCodeConfirmation } from "./useCodeConfirmation";

export interface RecoveryCodeActionsProps {
  code: string;
  saved: boolean;
  confirmation: ReturnType<typeof useCodeConfirmation>;
}

export function RecoveryCodeActions({ code, saved, confirmation }: RecoveryCodeActionsProps) {
  return (
    <>
      <div className="account-lock-actions">
        <CopyCodeButton code={code} />
        <button
          type="button"
          className="btn primary"
          disabled={!saved}
          onClick={confirmation.confirm}
        >
          完成
        </button>
      </div>
      {confirmation.error !== "" && (
        <div className="account-lock-error" role="alert">
          {confirmation.error}
        </div>
      )}
    </>
  );
}
