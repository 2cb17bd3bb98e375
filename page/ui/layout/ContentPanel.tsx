// The full window's content: toolbar, section head, list, bulk bar and status bar.
import type { ReactNode } from "react";
import { LockScreen } from "../../accounts/lock";
import { viewAllowsAdd } from "../../vault/views";
import { ScrollFrame } from "../components";
import type { Hub } from "../hub/useHub";
import { Icon } from "../list/Icon";
import { BulkBar } from "./BulkBar";
import { SearchBox } from "./SearchBox";
import { SectionHead } from "./SectionHead";
import { UpdateBanner } from "../../update";

export function ContentPanel({ hub, list }: { hub: Hub; list: ReactNode }) {
  const canAdd = hub.imageView || (viewAllowsAdd(hub.view) && !hub.accountPageLocked);
  return (
    <section className="content-panel">
      <UpdateBanner />
      <div className="toolbar drag-region">
        <SearchBox hub={hub} />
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
      {hub.accountPageLocked && !hub.imageView ? (
        <LockScreen deviceKey={hub.accountArea.deviceKey} onUnlock={hub.accountArea.unlock} />
      ) : (
        <>
          <SectionHead hub={hub} />
          <ScrollFrame>{list}</ScrollFrame>
          {hub.bulkMode && !hub.imageView && <BulkBar hub={hub} />}
        </>
      )}
      <footer className="status-bar">
        {hub.imageView ? hub.images.counts.shown + " 张" : hub.visible.length + " 条"}
      </footer>
    </section>
  );
}
