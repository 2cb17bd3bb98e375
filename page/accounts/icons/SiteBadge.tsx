// The small square that stands for a site: its brand mark, its fetched icon
// or its letter on its colour.
import type { SiteInfo } from "../types";
import { brandIconOf, markFill } from "./brandIcons";
import { useSiteIcon } from "./SiteIconProvider";

export interface SiteBadgeProps {
  site: SiteInfo;
  /** Edge length in pixels. */
  size?: number;
}

export function SiteBadge({ site, size = 28 }: SiteBadgeProps) {
  const brand = brandIconOf(site.key);
  const icon = useSiteIcon(site.key);
  const box = { width: size, height: size };

  if (brand) {
    const markSize = Math.round(0.58 * size);
    return (
      <span
        className="site-badge brand"
        role="img"
        aria-label={site.name}
        style={{ ...box, background: "#" + brand.hex }}
      >
        <svg
          viewBox="0 0 24 24"
          width={markSize}
          height={markSize}
          aria-hidden="true"
          focusable="false"
        >
          <path d={brand.path} fill={markFill(brand.hex)} />
        </svg>
      </span>
    );
  }
  if (icon) {
    const iconSize = Math.round(0.72 * size);
    return (
      <span className="site-badge icon" role="img" aria-label={site.name} style={box}>
        <img src={icon} alt="" width={iconSize} height={iconSize} draggable={false} />
      </span>
    );
  }
  return (
    <span
      className="site-badge"
      role="img"
      aria-label={site.name}
      style={{ ...box, background: site.color, fontSize: Math.round(0.46 * size) }}
    >
      {site.letter}
    </span>
  );
}
