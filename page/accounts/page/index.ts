/**
 * The account page: its state for the window (useAccountPage: the lock, category, fold, add
 * requests and the entries with their counts), the unlocked page under its section head, the
 * toolbar's "新增", and the rows the list shows.
 */
export { useAccountPage } from "./useAccountPage";
export { OFFERED_CATEGORIES, shownRows } from "./listView";
export { WebsiteLink } from "./websiteLink";
export { AccountPage } from "./AccountPage";
export { AccountSectionHead } from "./AccountSectionHead";
export { AccountAddButton } from "./AccountAddButton";
