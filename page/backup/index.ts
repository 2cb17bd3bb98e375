export {
  BackupError,
  backupErrorText,
  UNBACKABLE_VALUE,
  WRONG_SNAPSHOT,
  NOT_QUILLET_BACKUP,
  NOT_FULL_BACKUP,
  FULL_BACKUP_TOO_NEW,
  FULL_BACKUP_DAMAGED,
  WRONG_PASSWORD,
  SAFETY_COPY_FAILED,
  RESTORE_ROLLED_BACK,
  RESTORE_BROKEN,
  TRANSACTION_ABORTED,
} from "./errors";
export {
  BackupDialogFrame,
  BACKUP_BACKDROP_CLASS,
  type BackupDialogFrameProps,
} from "./dialogFrame";
export { downloadFile } from "./download";
export { utcDateStamp } from "./stamp";
export { deriveAesGcmKey } from "../crypto/deriveKey";
export { MAX_FILE_ITERATIONS } from "../crypto/params";
