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
export { BackupDialogFrame, type BackupDialogFrameProps } from "./dialogFrame";
export { downloadFile, downloadFailedText, savedWhereText, type DownloadResult } from "./download";
export { utcDateStamp } from "./stamp";
export { deriveAesGcmKey } from "../crypto/deriveKey";
export { MAX_FILE_ITERATIONS } from "../crypto/params";
export { encodeBinary, decodeBinary, type EncodedBytes } from "./binary";
export { NEVER_EXPORTED_KEYS, NOT_COLLECTED_KEYS, KEPT_BY_RESTORE_KEYS } from "./keySets";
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
} from "./snapshot";
export { collectSettings, type SnapshotDestination } from "./collectSettings";
export { writeCompressionKey } from "./compressionKey";
export { takeSnapshot, applySnapshot } from "./takeSnapshot";
export { listDatabases, currentImageCount } from "./pictureDatabases";
export {
  putSafetyCopy,
  hasSafetyCopy,
  SAFETY_COPY_DB,
  SAFETY_COPY_STORE,
  type SafetyCopy,
} from "./safetyCopy";
export { restoreSnapshot, restoreSafetyCopy } from "./restore";
export { parseBackupPayload } from "./payload";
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
} from "./fullBackupFile";
export {
  FullBackupDialog,
  type FullBackupDialogProps,
  type FullBackupMode,
} from "./FullBackupDialog";
export {
  buildSecureBackupFile,
  recognizeSecureBackup,
  secureBackupFileName,
  SECURE_BACKUP_FORMAT,
  DEVICE_BACKUP_FORMAT,
  type SecureBackupFile,
  type DeviceBackupFile,
  type PendingImport,
} from "./secureBackupFile";
export {
  deriveBoxKey,
  isVaultBox,
  sealVaultBox,
  openVaultBox,
  mergeVaultBox,
  type VaultBox,
  type VaultBoxContent,
} from "./secureVaultBox";
export {
  exportSecureBackup,
  importSecureBackup,
  readSecureBackupFile,
  type SecureBackupDeps,
} from "./secureBackupFlow";
export { useSecureBackup, type SecureBackup, type SecureBackupMode } from "./useSecureBackup";
export { SecureBackupFileInput } from "./SecureBackupFileInput";
export { SecureBackupDialog, type SecureBackupDialogProps } from "./SecureBackupDialog";
export {
  AUTO_BACKUP_FORMAT,
  dailyBackupName,
  isImageRef,
  type DailyBackupFile,
  type ImageRef,
} from "./dailyFile";
export {
  desktopBackupStore,
  webBackupStore,
  backupsToDrop,
  pickBackupStore,
  type BackupStore,
  type BackupFileInfo,
} from "./dailyStores";
export { takeDailySnapshot } from "./dailySnapshot";
export { newestDailyDeviceKey } from "./dailyDeviceKey";
export {
  runDailyBackup,
  backupFailureReason,
  pruneBackupImages,
  type AutoBackupError,
  type DailyBackupResult,
} from "./dailyRun";
export {
  readDailyBackup,
  resolveImageRefs,
  dailyBackupSize,
  DAILY_IMAGE_BROKEN,
} from "./dailyRead";
export { autoBackupErrorText, dailyBackupLabel } from "./dailyLabels";
export { useDailyBackup, AUTO_BACKUP_EVENT } from "./useDailyBackup";
export { AutoBackupSettings, type AutoBackupSettingsProps } from "./AutoBackupSettings";
export { AutoRestoreDialog } from "./AutoRestoreDialog";
export { sealVaultEnvelope, openVaultEnvelope } from "./secureBackupFile";
export { OLD_BACKUPS_LEFT_OPEN, resealOwedBackups } from "./dailyAccountPart";
