// The daily backups taken before the account password was set still hold the account stores as
// they were. Their re-seal is the backup feature's: app/ hands it to the lock views, which run it
// once the stores are sealed and tell its failure in these words, which the re-seal throws.
export const OLD_BACKUPS_LEFT_OPEN =
  "账号页密码已经设好，但有几份以前的自动备份没能改写，里面的账号内容还没有用这个密码加密。";

/**
 * Re-seals the daily backups when the lock record owes it; fails with `OLD_BACKUPS_LEFT_OPEN`
 * while a backup stays open.
 */
export type ResealOwedBackups = () => Promise<void>;
