// A stored website shown as a link only when it is a plain web address: imported or restored
// text such as "javascript://" or "file:///" stays inert.
import { siteHostOf, withScheme } from "../sites";

export interface WebsiteLinkParts {
  /** The address without its scheme. */
  text: string;
  /** Set only for an http(s) address with a host. */
  href?: string;
}

export function websiteLinkParts(url: string): WebsiteLinkParts {
  const full = withScheme(url);
  const text = full.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
  if (siteHostOf(url) === "") return { text };
  return { text, href: new URL(full).href };
}

export function WebsiteLink({ url }: { url: string }) {
  const { text, href } = websiteLinkParts(url);
  if (href === undefined) return <span className="account-url">{text}</span>;
  return (
    <a className="account-url" href={href} target="_blank" rel="noreferrer">
      {text}
    </a>
  );
}
