// The account area: records, site recognition, grouping and one-time codes.
export type {
  AccountItem,
  AccountListEntry,
  AccountRecord,
  AccountTab,
  ApiKeyEntry,
  EntryMark,
  LoginEntry,
  PaymentEntry,
  PaymentKind,
  RecoveryCodesEntry,
  SiteCatalogEntry,
  SiteInfo,
} from "./types";
export {
  catalogByApiKey,
  catalogByDomain,
  catalogByName,
  catalogSiteOrOther,
  hashColor,
  isValidSiteUrl,
  otherSite,
  paymentGroupSite,
  paymentSite,
  recognizeSite,
  registrableDomainOf,
  siteCatalog,
  siteHostOf,
  siteInfoOf,
  twoLevelSuffixes,
  withScheme,
  type SiteClues,
} from "./sites";
export { accountTabLabels, accountTabShortLabels, accountTabs } from "./tabs";
export { clipName, lastFour } from "./names";
export {
  countByTab,
  entryMatchesQuery,
  groupBySite,
  mergeNameSites,
  type SiteGroup,
} from "./grouping";
export {
  groupByFour,
  isValidEmail,
  isValidIban,
  isValidSwift,
  looksLikeIban,
  normalizePaymentFields,
  paymentEnglishBlock,
  paymentFieldTemplates,
  paymentHint,
  paymentKindLabel,
  paymentKinds,
  validatePayment,
  type PaymentFieldTemplate,
} from "./payment";
export { daysUntil, expiryOf, parseLocalDate, type ExpiryState } from "./dates";
export { buildAccountEntries, loadAccountEntries, type AccountEntries } from "./entries";
export { useAccountEntries, type AccountEntriesState } from "./useAccountEntries";
export { deleteAccountEntry, patchAccountEntry, type AccountEntryPatch } from "./operations";
export {
  addSamples,
  isSampleId,
  isUnedited,
  listRemovableSamples,
  planSampleAddition,
  planSampleRemoval,
  removeSamples,
  SAMPLE_SECRET,
  type SampleAddition,
  type SampleRemoval,
} from "./samples";
export * from "./totp";
export { checkRecords, isAccountItem, isTotpAccount } from "./records";
