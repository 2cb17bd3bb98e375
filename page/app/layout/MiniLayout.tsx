// The mini window: one compact column.
import type { ReactNode } from "react";
import { TabStrip, type StripTab } from "../../ui/components";
import { folderOfView, folderView } from "../../vault/views";
import type { ViewId } from "../../vault/types";
import type { Snippets } from "../../snippets";
import { Icon } from "../../ui/icons/Icon";
import { KindSwitch } from "./KindSwitch";
import { LockedNotice } from "./LockedNotice";
import { miniGalleryStrips, type ImageView } from "../../images";
import type { WindowPlace } from "./windowPlace";

const scopes: StripTab[] = [
  { id: "all", label: "全部" },
  { id: "pinned", label: "收藏" },
  { id: "recent", label: "最近" },
];

const UNFILED_CHIP = "\u0000unfiled";

export interface MiniLayoutProps {
  place: WindowPlace;
  snippets: Pick<Snippets, "folders" | "visible">;
  images: Pick<ImageView, "library" | "counts">;
  /** The account lock screen is on show. */
  locked: boolean;
  search: ReactNode;
  list: ReactNode;
}

export function MiniLayout({ place, snippets, images, locked, search, list }: MiniLayoutProps) {
  const chips: StripTab[] = snippets.folders.map((name) => ({
    id: folderView(name),
    label: name,
  }));
  if (place.kind === "secret") chips.push({ id: UNFILED_CHIP, label: "未分类" });
  const activeChip = place.view === "uncategorized" ? UNFILED_CHIP : place.view;
  const pictures = place.imageView ? miniGalleryStrips(images.library) : null;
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
            kind={place.kind}
            compact
            onSelect={place.switchKind}
            imageView={place.imageView}
            onImages={place.enterImageView}
          />
          <TabStrip
            label="范围"
            tabs={pictures?.scopes ?? scopes}
            activeId={pictures?.activeScope ?? place.view}
            onSelect={(id) => (pictures ? pictures.select(id) : place.selectView(id as ViewId))}
          />
        </div>
        <button
          type="button"
          aria-label="恢复完整窗口"
          title="恢复完整窗口"
          onClick={() => place.switchWindowMode("full")}
        >
          <Icon name="restore" />
        </button>
      </div>
      <div className="mini-search">{search}</div>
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
                place.selectView(
                  id === UNFILED_CHIP ? "uncategorized" : folderView(folderOfView(id) ?? ""),
                )
              }
            />
          </div>
        )
      )}
      {locked && !place.imageView ? <LockedNotice mini /> : list}
      <footer className="status-bar">
        {pictures ? images.counts.shown + " 张" : snippets.visible.length + " 条"}
      </footer>
    </>
  );
}
