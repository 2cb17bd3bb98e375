// One record of a panel: a head that expands or collapses it, then its fields and actions.
import type { ReactNode } from "react";
import { SiteBadge } from "../../icons";
import type { SiteInfo } from "../../types";
import { updatedText } from "./panelTimes";

export interface PanelItemProps {
  site: SiteInfo;
  name: string;
  second: string;
  /** Shown after the second line, e.g. an expiry badge. */
  badge?: ReactNode;
  expanded: boolean;
  onToggle(): void;
  updatedAt: number;
  /** The fields, shown while expanded. */
  children: ReactNode;
  actions: ReactNode;
}

export function PanelItem(props: PanelItemProps) {
  const { expanded } = props;
  return (
    <div className="pay-item panel-item" data-open={expanded ? "" : undefined}>
      <button
        type="button"
        className="pay-item-head"
        aria-expanded={expanded}
        onClick={props.onToggle}
      >
        <SiteBadge site={props.site} />
        <span className="vault-entry-main">
          <span className="vault-entry-title">{props.name}</span>
          <span className="vault-entry-sub">
            {props.second}
            {props.badge}
          </span>
        </span>
        <svg
          className="pay-chevron"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          strokeWidth={2}
          aria-hidden="true"
        >
          <path d="M6 9l6 6 6-6" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      </button>
      {expanded ? (
        <div className="pay-item-body">
          {props.children}
          <p className="panel-updated">{updatedText(props.updatedAt)}</p>
          {props.actions}
        </div>
      ) : null}
    </div>
  );
}

export interface PanelValueProps {
  label: string;
  children: ReactNode;
  /** Copy and reveal buttons. */
  buttons?: ReactNode;
}

/** A field of an expanded item: its label, its value and its buttons. */
export function PanelValue({ label, children, buttons }: PanelValueProps) {
  return (
    <div className="vault-field panel-value">
      <span>{label}</span>
      <span className="panel-value-text">{children}</span>
      {buttons}
    </div>
  );
}
