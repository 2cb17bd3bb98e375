// The full window's content: toolbar, section head, list, bulk bar and status bar.
import { lazy, Suspense, type ReactNode } from "react";
import { AccountAddButton } from "../../accounts/page";
import { resealOwedBackups } from "../../backup";
import type { AccountPageState } from "../../accounts/page/useAccountPage";
import type { ImageView } from "../../images";
import type { SnippetEditor } from "../../snippets/useSnippetEditor";
import type { Snippets } from "../../snippets";
import { viewAllowsAdd } from "../../vault/views";
import type { ToastSink } from "../../vault/pipeline";
import { ErrorBoundary, ScrollFrame } from "../../ui/components";
import { Icon } from "../../ui/icons/Icon";
import { BulkBar } from "./BulkBar";
import { SectionHead } from "./SectionHead";
import { UpdateBanner } from "../../update";
import { accountShownCount } from "./accountShownCount";
import type { WindowPlace } from "./windowPlace";

// The account page and its lock screen load when the account view first opens, not with the start.
const AccountContent = lazy(() => import("./AccountContent"));
const LockScreen = lazy(() =>
  import("../../accounts/lock/LockScreen").then((m) => ({ default: m.LockScreen })),
);

export interface ContentPanelProps {
  place: WindowPlace;
  snippets: Snippets;
  editor: SnippetEditor;
  images: ImageView;
  accountArea: AccountPageState;
  notify: ToastSink;
  /** The search box of the toolbar. */
  search: ReactNode;
  list: ReactNode;
}

export function ContentPanel(props: ContentPanelProps) {
  const { place, snippets, editor, images, accountArea: area, notify, search, list } = props;
  const accountPage = place.accountPage && !place.imageView;
  const locked = accountPage && area.showLockScreen;
  const canAdd = place.imageView || viewAllowsAdd(place.view);
  return (
    <section className="content-panel">
      <UpdateBanner />
      <div className="toolbar drag-region">
        {search}
        {accountPage ? (
          !locked && (
            <AccountAddButton
              view={area.view}
              category={area.category}
              onAdd={(tab) => {
                if (place.view !== "all") place.selectView("all");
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
              place.imageView ? images.commands.current?.openPicker() : editor.openEditor()
            }
          >
            <Icon name="plus" />
            {place.imageView ? "新增图片" : "新增"}
          </button>
        )}
        <button
          type="button"
          className="icon"
          aria-label="迷你模式"
          title="迷你模式"
          onClick={() => place.switchWindowMode("mini")}
        >
          <Icon name="mini" />
        </button>
      </div>
      {locked ? (
        <ErrorBoundary>
          <Suspense fallback={null}>
            <LockScreen
              deviceKey={area.deviceKey}
              onUnlock={area.unlock}
              resealOwedBackups={resealOwedBackups}
            />
          </Suspense>
        </ErrorBoundary>
      ) : accountPage ? (
        <ErrorBoundary resetKey={area.view + "\n" + area.category}>
          <Suspense fallback={null}>
            <AccountContent area={area} snippets={snippets} notify={notify} list={list} />
          </Suspense>
        </ErrorBoundary>
      ) : (
        <>
          <SectionHead
            place={place}
            snippets={snippets}
            images={images}
            editorOpen={editor.session !== null}
          />
          <ScrollFrame>{list}</ScrollFrame>
          {snippets.bulk.bulkMode && !place.imageView && (
            <BulkBar kind={place.kind} snippets={snippets} />
          )}
        </>
      )}
      <footer className="status-bar">
        {place.imageView
          ? images.counts.shown + " 张"
          : (accountPage && !locked ? accountShownCount(area, snippets) : snippets.visible.length) +
            " 条"}
      </footer>
    </section>
  );
}
