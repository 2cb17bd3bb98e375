// The toolbar's "新增" on the account page: a menu of the categories, or the current one.
import { useState } from "react";
import { Icon } from "../../ui/icons/Icon";
import { useDismiss } from "../../ui/useDismiss";
import { accountTabLabels } from "../tabs";
import type { AccountTab } from "../types";
import { addChoice, OFFERED_CATEGORIES, type AccountCategory, type AccountView } from "./listView";

export interface AccountAddButtonProps {
  view: AccountView;
  category: AccountCategory;
  onAdd: (tab: AccountTab) => void;
}

export function AccountAddButton({ view, category, onAdd }: AccountAddButtonProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const boxRef = useDismiss<HTMLSpanElement>(menuOpen, () => setMenuOpen(false));
  const choice = addChoice(view, category);

  if (choice === "none") return null;
  return (
    <span className="account-add" ref={boxRef}>
      <button
        type="button"
        className="toolbar-button primary"
        aria-label="新增条目"
        {...(choice === "menu"
          ? { "aria-haspopup": "menu" as const, "aria-expanded": menuOpen }
          : {})}
        onClick={() => (choice === "menu" ? setMenuOpen((open) => !open) : onAdd(choice))}
      >
        <Icon name="plus" />
        新增
      </button>
      {menuOpen && (
        <div role="menu" aria-label="新增什么" className="dropdown account-add-menu">
          {OFFERED_CATEGORIES.map((tab) => (
            <button
              key={tab}
              type="button"
              role="menuitem"
              onClick={() => {
                setMenuOpen(false);
                onAdd(tab);
              }}
            >
              {accountTabLabels[tab]}
            </button>
          ))}
        </div>
      )}
    </span>
  );
}
