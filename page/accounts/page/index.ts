/**
 * The account page.
 *
 * useAccountPage: the App's account state (lock via useAccountArea, category, fold, add requests,
 * reload counter, entries and their counts). useAccountArea: the lock alone.
 * AccountPage / AccountList: the unlocked page and its list; AccountSectionHead and
 * AccountAddButton: the head and the toolbar's "新增" on the account page.
 * generatePassword(length = 16), randomIndex(n); parseRecoveryCodes, checkRecoveryCodes.
 * WebsiteLink / websiteLinkParts: a stored address, linked only when it is http(s) with a host.
 * shownRows, accountTitle, addChoice, emptyListText, reusedPasswordText.
 */
export * from "./areaState";
export { generatePassword, randomIndex } from "./generator";
export { checkRecoveryCodes, parseRecoveryCodes } from "./recoveryCodes";
export { useAccountArea, type AccountArea } from "./useAccountArea";
export { useAccountPage, type AccountPageState } from "./useAccountPage";
export * from "./listView";
export * from "./pageState";
export { WebsiteLink, websiteLinkParts } from "./websiteLink";
export { AccountPage, type AccountPageProps } from "./AccountPage";
export { AccountList, type AccountListProps } from "./AccountList";
export { AccountSectionHead, type AccountSectionHeadProps } from "./AccountSectionHead";
export { AccountAddButton, type AccountAddButtonProps } from "./AccountAddButton";
export * from "./panels";
