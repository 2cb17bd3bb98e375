// The account area: records, site recognition, grouping and one-time codes.
export type { AccountItem, AccountTab, LoginEntry, PaymentEntry, SiteInfo } from "./types";
export { accountTabLabels } from "./tabs";
export { countByTab, groupBySite } from "./grouping";
export { useAccountEntries } from "./useAccountEntries";
export { loadAccountEntries } from "./entries";
export { deleteAccountEntry, patchAccountEntry } from "./operations";
export { removeSamples } from "./samples";
export {
  LoginTotpField,
  TotpPanel,
  parseTotpInput,
  readQrOtpauth,
  splitCode,
  totpCode,
  type TotpAccount,
} from "./totp";
export { checkRecords, isAccountItem, isTotpAccount } from "./records";
export { OLD_BACKUPS_LEFT_OPEN } from "./lock/backupReseal";
