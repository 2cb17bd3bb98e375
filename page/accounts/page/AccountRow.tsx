// One row of the account list: chip, title and hint, copy, the more menu and its forms; in the
// trash, restore and delete for good.
import { useState } from "react";
import { AnchoredMenu } from "../../ui/components/AnchoredMenu";
import { Icon } from "../../ui/icons/Icon";
import { useDismiss } from "../../ui/useDismiss";
import { SiteBadge } from "../icons";
import { accountTabShortLabels } from "../tabs";
import type { AccountListEntry } from "../types";
import { SiteOverrideForm } from "./SiteOverrideForm";

export interface AccountRowProps {
  entry: AccountListEntry;
  trash: boolean;
  /** Flat lists show each row's badge; grouped rows share their group's. */
  badge: boolean;
  selecting: boolean;
  selected: boolean;
  copied: boolean;
  overrideSite: string;
  siteSuggestions: readonly string[];
  onOpen: () => void;
  onToggleSelected: () => void;
  onCopy: () => void;
  onTogglePinned: () => void;
  onSaveOverride: (text: string) => void;
  onTrash: () => void;
  onRestore: () => void;
  onDelete: () => void;
}

export function AccountRow(props: AccountRowProps) {
  const { entry, trash, selecting } = props;
  const [menuOpen, setMenuOpen] = useState(false);
  const [overriding, setOverriding] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const menuRef = useDismiss<HTMLSpanElement>(menuOpen, () => setMenuOpen(false));
  const pick = (action: () => void) => () => {
    setMenuOpen(false);
    action();
  };

  const summary = (
    <>
      {props.badge && <SiteBadge site={entry.site} size={20} />}
      <span className="account-chip">{accountTabShortLabels[entry.tab]}</span>
      <span className="vault-entry-main">
        <span className="vault-entry-title">{entry.title}</span>
        {entry.hint !== "" && <span className="vault-entry-sub">{entry.hint}</span>}
      </span>
    </>
  );

  return (
    <li className="account-row" data-target={entry.target}>
      <div className={props.selected ? "vault-entry selected" : "vault-entry"}>
        {selecting && (
          <input
            type="checkbox"
            aria-label={"选择 " + entry.title}
            checked={props.selected}
            onChange={props.onToggleSelected}
          />
        )}
        {trash ? (
          <div className="account-row-main">{summary}</div>
        ) : (
          <button
            type="button"
            className="account-row-main"
            onClick={selecting ? props.onToggleSelected : props.onOpen}
          >
            {summary}
          </button>
        )}
        {trash ? (
          <span className="account-row-actions">
            {confirmingDelete ? (
              <>
                <button
                  type="button"
                  className="btn secondary"
                  onClick={() => setConfirmingDelete(false)}
                >
                  取消
                </button>
                <button type="button" className="btn danger" onClick={props.onDelete}>
                  确认永久删除
                </button>
              </>
            ) : (
              <>
                <button type="button" className="btn secondary" onClick={props.onRestore}>
                  恢复
                </button>
                <button
                  type="button"
                  className="btn secondary"
                  onClick={() => setConfirmingDelete(true)}
                >
                  永久删除
                </button>
              </>
            )}
          </span>
        ) : (
          !selecting && (
            <span className="account-row-actions">
              <button
                type="button"
                className={props.copied ? "icon copy copied" : "icon copy"}
                aria-label={entry.copy.label}
                title={entry.copy.label}
                onClick={props.onCopy}
              >
                <Icon name={props.copied ? "check" : "copy"} />
              </button>
              <span className="account-row-more" ref={menuRef}>
                <button
                  type="button"
                  className="icon"
                  aria-label={"更多操作 " + entry.title}
                  aria-haspopup="menu"
                  aria-expanded={menuOpen}
                  onClick={() => setMenuOpen((open) => !open)}
                >
                  <Icon name="more" />
                </button>
                {menuOpen && (
                  <AnchoredMenu label={"更多操作 " + entry.title} className="account-row-menu">
                    <button type="button" role="menuitem" onClick={pick(props.onOpen)}>
                      打开 / 修改
                    </button>
                    <button type="button" role="menuitem" onClick={pick(props.onTogglePinned)}>
                      {entry.pinned === true ? "取消收藏" : "收藏"}
                    </button>
                    <button type="button" role="menuitem" onClick={pick(() => setOverriding(true))}>
                      改归类
                    </button>
                    <hr className="menu-divider" />
                    <button
                      type="button"
                      role="menuitem"
                      className="danger"
                      onClick={pick(props.onTrash)}
                    >
                      移到回收站
                    </button>
                  </AnchoredMenu>
                )}
              </span>
            </span>
          )
        )}
      </div>
      {overriding && !trash && (
        <SiteOverrideForm
          initial={props.overrideSite}
          suggestions={props.siteSuggestions}
          onCancel={() => setOverriding(false)}
          onSave={(text) => {
            setOverriding(false);
            props.onSaveOverride(text);
          }}
        />
      )}
    </li>
  );
}
