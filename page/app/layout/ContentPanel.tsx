// The full window's content: toolbar, section head, list, bulk bar and status bar.
import { lazy, Suspense, type ReactNode } from "react";
import { AccountAddButton } from "../../accounts/page";
import { viewAllowsAdd } from "../../vault/views";
import { ErrorBoundary, ScrollFrame } from "../../ui/components";
import type { Hub } from "../useHub";
import { Icon } from "../../ui/icons/Icon";
import { BulkBar } from "./BulkBar";
import { SearchBox } from "./SearchBox";
import { SectionHead } from "./SectionHead";
import { UpdateBanner } from "../../update";
import { accountShownCount } from "./accountShownCount";

// The account page and its lock screen load when the account view first opens, not with the start.
const AccountContent = lazy(() => import("./AccountContent"));
const LockScreen = lazy(() =>
  import("../../accounts/lock/LockScreen").then((m) => ({ default: m.LockScreen })),
);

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
              hub.imageView ? hub.images.commands.current?.openPicker() : hub.editor.openEditor()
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
        <ErrorBoundary>
          <Suspense fallback={null}>
            <LockScreen deviceKey={area.deviceKey} onUnlock={area.unlock} />
          </Suspense>
        </ErrorBoundary>
      ) : accountPage ? (
        <ErrorBoundary resetKey={area.view + "\n" + area.category}>
          <Suspense fallback={null}>
            <AccountContent hub={hub} list={list} />
          </Suspense>
        </ErrorBoundary>
      ) : (
        <>
          <SectionHead hub={hub} />
          <ScrollFrame>{list}</ScrollFrame>
          {hub.snippets.bulk.bulkMode && !hub.imageView && <BulkBar hub={hub} />}
        </>
      )}
      <footer className="status-bar">
        {hub.imageView
          ? hub.images.counts.shown + " 张"
          : (accountPage && !locked ? accountShownCount(hub) : hub.snippets.visible.length) + " 条"}
      </footer>
    </section>
  );
}
