// The mini window: one compact column.
import type { ReactNode } from "react";
import { TabStrip, type StripTab } from "../../ui/components";
import { folderOfView, folderView } from "../../vault/views";
import type { ViewId } from "../../vault/types";
import type { Hub } from "../useHub";
import { Icon } from "../../ui/icons/Icon";
import { KindSwitch } from "./KindSwitch";
import { LockedNotice } from "./LockedNotice";
import { SearchBox } from "./SearchBox";
import { miniGalleryStrips } from "../../images";

const scopes: StripTab[] = [
  { id: "all", label: "全部" },
  { id: "pinned", label: "收藏" },
  { id: "recent", label: "最近" },
];

const UNFILED_CHIP = "\u0000unfiled";

export function MiniLayout({ hub, list }: { hub: Hub; list: ReactNode }) {
  const chips: StripTab[] = hub.snippets.folders.map((name) => ({
    id: folderView(name),
    label: name,
  }));
  if (hub.kind === "secret") chips.push({ id: UNFILED_CHIP, label: "未分类" });
  const activeChip = hub.view === "uncategorized" ? UNFILED_CHIP : hub.view;
  const pictures = hub.imageView ? miniGalleryStrips(hub.images.library) : null;
  return (
    <>
      <div className="mini-top drag-region">
        <span className="traffic-lights" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
        <div className="mini-top-center">
          <KindSwitch
            kind={hub.kind}
            compact
            onSelect={hub.switchKind}
            imageView={hub.imageView}
            onImages={hub.enterImageView}
          />
          <TabStrip
            label="范围"
            tabs={pictures?.scopes ?? scopes}
            activeId={pictures?.activeScope ?? hub.view}
            onSelect={(id) => (pictures ? pictures.select(id) : hub.selectView(id as ViewId))}
          />
        </div>
        <button
          type="button"
          aria-label="恢复完整窗口"
          title="恢复完整窗口"
          onClick={() => hub.switchWindowMode("full")}
        >
          <Icon name="restore" />
        </button>
      </div>
      <div className="mini-search">
        <SearchBox hub={hub} mini />
      </div>
      {pictures ? (
        <div className="mini-folders">
          <TabStrip
            label="目录"
            tabs={pictures.chips}
            activeId={pictures.activeChip}
            onSelect={pictures.select}
          />
        </div>
      ) : (
        chips.length > 0 && (
          <div className="mini-folders">
            <TabStrip
              label="目录"
              tabs={chips}
              activeId={activeChip}
              onSelect={(id) =>
                hub.selectView(
                  id === UNFILED_CHIP ? "uncategorized" : folderView(folderOfView(id) ?? ""),
                )
              }
            />
          </div>
        )
      )}
      {hub.accountArea.showLockScreen && !hub.imageView ? <LockedNotice mini /> : list}
      <footer className="status-bar">
        {pictures ? hub.images.counts.shown + " 张" : hub.snippets.visible.length + " 条"}
      </footer>
    </>
  );
}
