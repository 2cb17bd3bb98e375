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
export {
  downloadFile,
  downloadFailedText,
  savedWhereText,
  type DownloadResult,
} from "../bridge/download";
export { utcDateStamp } from "./stamp";
export { deriveAesGcmKey } from "../crypto/deriveKey";
export { MAX_FILE_ITERATIONS } from "../crypto/params";
export { encodeBinary, decodeBinary, type EncodedBytes } from "./snapshot/binary";
export { NEVER_EXPORTED_KEYS, NOT_COLLECTED_KEYS, KEPT_BY_RESTORE_KEYS } from "./snapshot/keySets";
export {
  checkSnapshot,
  snapshotCounts,
  snapshotImageCount,
  IMAGES_DB,
  THUMBS_DB,
  PICTURE_DATABASES,
  type DataSnapshot,
  type DatabaseRecords,
  type PictureDatabase,
} from "./snapshot/snapshot";
export { collectSettings, type SnapshotDestination } from "./snapshot/collectSettings";
export { writeCompressionKey } from "./snapshot/compressionKey";
export { takeSnapshot, applySnapshot } from "./snapshot/takeSnapshot";
export { listDatabases, currentImageCount } from "./snapshot/pictureDatabases";
export {
  putSafetyCopy,
  hasSafetyCopy,
  SAFETY_COPY_DB,
  SAFETY_COPY_STORE,
  type SafetyCopy,
} from "./restore/safetyCopy";
export { restoreSnapshot, restoreSafetyCopy } from "./restore/restore";
export { parseBackupPayload } from "./daily/payload";
export {
  FULL_BACKUP_FORMAT,
  FULL_BACKUP_VERSION,
  FULL_BACKUP_TYPE,
  deriveBackupKey,
  sealFullBackup,
  fullBackupParts,
  parseFullBackup,
  openFullBackup,
  fullBackupFileName,
  type FullBackupFile,
} from "./full/fullBackupFile";
export {
  FullBackupDialog,
  type FullBackupDialogProps,
  type FullBackupMode,
} from "./full/FullBackupDialog";
export {
  buildSecureBackupFile,
  recognizeSecureBackup,
  secureBackupFileName,
  SECURE_BACKUP_FORMAT,
  DEVICE_BACKUP_FORMAT,
  type SecureBackupFile,
  type DeviceBackupFile,
  type PendingImport,
} from "./secure/secureBackupFile";
export {
  deriveBoxKey,
  isVaultBox,
  sealVaultBox,
  openVaultBox,
  mergeVaultBox,
  type VaultBox,
  type VaultBoxContent,
} from "./secure/secureVaultBox";
export {
  exportSecureBackup,
  importSecureBackup,
  readSecureBackupFile,
  type SecureBackupDeps,
} from "./secure/secureBackupFlow";
export {
  useSecureBackup,
  type SecureBackup,
  type SecureBackupMode,
} from "./secure/useSecureBackup";
export { SecureBackupFileInput } from "./secure/SecureBackupFileInput";
export { SecureBackupDialog, type SecureBackupDialogProps } from "./secure/SecureBackupDialog";
export {
  AUTO_BACKUP_FORMAT,
  dailyBackupName,
  isImageRef,
  type DailyBackupFile,
  type ImageRef,
} from "./daily/dailyFile";
export {
  desktopBackupStore,
  webBackupStore,
  backupsToDrop,
  pickBackupStore,
  type BackupStore,
  type BackupFileInfo,
} from "./daily/dailyStores";
export { takeDailySnapshot } from "./daily/dailySnapshot";
export { newestDailyDeviceKey } from "./daily/dailyDeviceKey";
export {
  runDailyBackup,
  backupFailureReason,
  pruneBackupImages,
  type AutoBackupError,
  type DailyBackupResult,
} from "./daily/dailyRun";
export {
  readDailyBackup,
  resolveImageRefs,
  dailyBackupSize,
  DAILY_IMAGE_BROKEN,
} from "./daily/dailyRead";
export { autoBackupErrorText, dailyBackupLabel } from "./daily/dailyLabels";
export { useDailyBackup, AUTO_BACKUP_EVENT } from "./daily/useDailyBackup";
export { AutoBackupSettings, type AutoBackupSettingsProps } from "./daily/AutoBackupSettings";
export { AutoRestoreDialog } from "./daily/AutoRestoreDialog";
export { sealVaultEnvelope, openVaultEnvelope } from "./secure/secureBackupFile";
export { OLD_BACKUPS_LEFT_OPEN, resealOwedBackups } from "./daily/dailyAccountPart";
