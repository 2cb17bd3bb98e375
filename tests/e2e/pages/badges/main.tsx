// Test page: the three forms of the site badge at two sizes, with one cached icon.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { SiteBadge, SiteIconContext, type SiteIcons } from "../../../../page/accounts/icons";
import type { SiteInfo } from "../../../../page/accounts";

// A 2 × 2 PNG: red, green, blue and white pixels.
const ICON =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";

const icons: SiteIcons = { "shop.example": { data: ICON, at: 1 } };

const sites: Record<string, SiteInfo> = {
  github: { key: "github", name: "GitHub", color: "#181717", letter: "G" },
  mailchimp: { key: "mailchimp", name: "Mailchimp", color: "#FFE01B", letter: "M" },
  icon: { key: "shop.example", name: "shop.example", color: "#336699", letter: "s" },
  letterA: { key: "alpha.example", name: "alpha.example", color: "#8a4f2a", letter: "a" },
  letterF: { key: "name:fern", name: "fern", color: "#2a6f8a", letter: "f" },
  letterE: { key: "e.example", name: "e.example", color: "#5a2a8a", letter: "e" },
};

function Row({ size }: { size: number }) {
  return (
    <div className={`badge-row size-${size}`} style={{ display: "flex", gap: 8, padding: 8 }}>
      {Object.entries(sites).map(([id, site]) => (
        <span key={id} data-badge={id}>
          <SiteBadge site={site} size={size === 28 ? undefined : size} />
        </span>
      ))}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <SiteIconContext.Provider value={{ icons, scan: () => {} }}>
    <Row size={20} />
    <Row size={28} />
  </SiteIconContext.Provider>,
);
