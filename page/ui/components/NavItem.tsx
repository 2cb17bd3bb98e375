// One entry of a sidebar list: icon, label and, when given, its count.
import type { ReactNode } from "react";

export interface NavItemProps {
  active: boolean;
  icon: ReactNode;
  label: string;
  count?: number;
  onSelect: () => void;
}

export function NavItem({ active, icon, label, count, onSelect }: NavItemProps) {
  return (
    <button
      type="button"
      className={active ? "nav-item active" : "nav-item"}
      aria-current={active ? "page" : undefined}
      onClick={onSelect}
    >
      {icon}
      <span>{label}</span>
      {count !== undefined && <span className="count">{count}</span>}
    </button>
  );
}
