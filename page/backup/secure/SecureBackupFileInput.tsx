// The hidden file input for backup files; emptied after each pick so that the same file can be
// picked again.
import type { SecureBackup } from "./useSecureBackup";

export function SecureBackupFileInput({ secureBackup }: { secureBackup: SecureBackup }) {
  return (
    <input
      ref={secureBackup.inputRef}
      type="file"
      accept="application/json"
      hidden
      aria-hidden="true"
      tabIndex={-1}
      data-backup-input=""
      onChange={(event) => {
        const file = event.currentTarget.files?.[0];
        event.currentTarget.value = "";
        if (file) void secureBackup.readBackupFile(file);
      }}
    />
  );
}
