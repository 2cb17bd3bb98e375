// Site badges: brand marks, fetched site icons and their cache rules.
export type { SiteIcons } from "./iconCache";
export { SiteBadge } from "./SiteBadge";
export { SiteIconContext, SiteIconProvider, useSiteIconScan } from "./SiteIconProvider";
