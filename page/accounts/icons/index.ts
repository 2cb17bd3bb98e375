// Site badges: brand marks, fetched site icons and their cache rules.
export { brandIconOf, brandIcons, markFill, type BrandIcon } from "./brandIcons";
export {
  ICON_RETRY_MS,
  iconOf,
  isIconDataUrl,
  needsIconFetch,
  type SiteIconEntry,
  type SiteIcons,
} from "./iconCache";
export { iconCandidates, SiteIconScanner, type IconCandidate } from "./scanner";
export { SiteBadge, type SiteBadgeProps } from "./SiteBadge";
export {
  SiteIconContext,
  SiteIconProvider,
  useSiteIcon,
  useSiteIconScan,
  type SiteIconContextValue,
  type SiteIconProviderProps,
} from "./SiteIconProvider";
