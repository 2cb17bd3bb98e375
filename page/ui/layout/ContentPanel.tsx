// The full window's content: toolbar, section head, list, bulk bar and status bar.
import type { ReactNode } from "react";
import { LockScreen } from "../../accounts/lock";
import { AccountAddButton, AccountPage, AccountSectionHead, shownRows } from "../../accounts/page";
import { viewAllowsAdd } from "../../vault/views";
import { ScrollFrame } from "../components";
import type { Hub } from "../hub/useHub";
import { Icon } from "../list/Icon";
import { BulkBar } from "./BulkBar";
import { SearchBox } from "./SearchBox";
import { SectionHead } from "./SectionHead";
import { UpdateBanner } from "../../update";

/** Account rows the list shows plus the plain vault items after them. */
function accountShownCount(hub: Hub): number {
  const area = hub.accountArea;
  const { entries, trashed } = area.entries;
  return (
    shownRows(entries, trashed, area.view, area.category, hub.query).length + hub.visible.length
  );
}

function AccountContent({ hub, list }: { hub: Hub; list: ReactNode }) {
  const area = hub.accountArea;
  const { entries } = area;
  const vaultRows = hub.visible.length;
  return (
    <>
      <AccountSectionHead
        view={area.view}
        category={area.category}
        count={accountShownCount(hub)}
        selecting={area.state.selecting}
        folded={area.folded}
        onFoldedChange={area.setFolded}
        onSelectingChange={area.setSelecting}
      />
      <ScrollFrame>
        <AccountPage
          keyText={area.keyText ?? ""}
          entries={entries}
          category={area.category}
          view={area.view}
          query={hub.query}
          addRequest={area.addRequest}
          toast={hub.notify}
          selecting={area.state.selecting}
          folded={area.folded}
          onSelectingChange={area.setSelecting}
          otherRows={vaultRows > 0 ? list : null}
          otherCount={vaultRows}
        />
      </ScrollFrame>
    </>
  );
}

export function ContentPanel({ hub, list }: { hub: Hub; list: ReactNode }) {
  const area = hub.accountArea;
  const accountPage = hub.accountPage && !hub.imageView;
  const locked = accountPage && area.showLockScreen;
  const canAdd = hub.imageView || viewAllowsAdd(hub.view);
  return (
    <section className="content-panel">
      <UpdateBanner />
      <div className="toolbar drag-region">
        <SearchBox hub={hub} />
        {accountPage ? (
          !locked && (
            <AccountAddButton
              view={area.view}
              category={area.category}
              onAdd={(tab) => {
                if (hub.view !== "all") hub.selectView("all");
                area.requestAdd(tab);
              }}
            />
          )
        ) : (
          <button
            type="button"
            className="primary"
            disabled={!canAdd}
            onClick={() =>
              hub.imageView ? hub.images.commands.current?.openPicker() : hub.openEditor()
            }
          >
            <Icon name="plus" />
            {hub.imageView ? "新增图片" : "新增"}
          </button>
        )}
        <button
          type="button"
          className="icon"
          aria-label="迷你模式"
          title="迷你模式"
          onClick={() => hub.switchWindowMode("mini")}
        >
          <Icon name="mini" />
        </button>
      </div>
      {locked ? (
        <LockScreen deviceKey={area.deviceKey} onUnlock={area.unlock} />
      ) : accountPage ? (
        <AccountContent hub={hub} list={list} />
      ) : (
        <>
          <SectionHead hub={hub} />
          <ScrollFrame>{list}</ScrollFrame>
          {hub.bulkMode && !hub.imageView && <BulkBar hub={hub} />}
        </>
      )}
      <footer className="status-bar">
        {hub.imageView
          ? hub.images.counts.shown + " 张"
          : (accountPage && !locked ? accountShownCount(hub) : hub.visible.length) + " 条"}
      </footer>
    </section>
  );
}
