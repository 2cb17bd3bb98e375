/**
 * The account page.
 *
 * useAccountArea: the area's lock state (key text, lock screen, relock on leaving, settings' rule).
 * generatePassword(length = 16), randomIndex(n); parseRecoveryCodes, checkRecoveryCodes.
 * WebsiteLink / websiteLinkParts: a stored address, linked only when it is http(s) with a host.
 * shownRows, accountTitle, accountSearchPlaceholder, addChoice, emptyListText, reusedPasswordText.
 */
export * from "./areaState";
export { generatePassword, randomIndex } from "./generator";
export { checkRecoveryCodes, parseRecoveryCodes } from "./recoveryCodes";
export { useAccountArea, type AccountArea } from "./useAccountArea";
export * from "./listView";
export { WebsiteLink, websiteLinkParts } from "./websiteLink";
export * from "./panels";
