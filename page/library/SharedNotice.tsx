// The company-version notice inside a linked snippet's detail.
import type { VaultItem } from "../vault/types";
import { contentOf } from "./content";
import { sharedState } from "./merge";
import { MARK_RETIRED, MARK_UPDATE } from "./messages";

export interface SharedNoticeProps {
  item: VaultItem;
  onAccept: () => void;
  onKeep: () => void;
}

export function SharedNotice({ item, onAccept, onKeep }: SharedNoticeProps) {
  const state = sharedState(item);
  if (state === "update") {
    const company = contentOf(item.shared?.pending?.content);
    return (
      <section className="shared-notice update" role="group" aria-label={MARK_UPDATE}>
        <div>
          <strong>{MARK_UPDATE}</strong>
          <p>这条你改过，所以没有自动替换。选一个：</p>
          <div className="shared-notice-columns">
            <div>
              <h4>我的</h4>
              <p className="shared-notice-text">{item.secret}</p>
            </div>
            <div>
              <h4>公司版</h4>
              <p className="shared-notice-text">{company.secret}</p>
            </div>
          </div>
        </div>
        <button type="button" className="secondary" onClick={onKeep}>
          保留我的
        </button>
        <button type="button" className="primary" onClick={onAccept}>
          用公司版
        </button>
      </section>
    );
  }
  if (state === "retired") {
    return (
      <section className="shared-notice retired">
        <div>
          <strong>{MARK_RETIRED}</strong>
          <p>公司的话术库里已经没有这条了。你可以继续用，也可以自己删除。</p>
        </div>
      </section>
    );
  }
  return null;
}
