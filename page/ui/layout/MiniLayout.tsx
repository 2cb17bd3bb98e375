// The mini window: one compact column.
import type { ReactNode } from "react";
import { TabStrip, type StripTab } from "../components";
import { folderOfView, folderView } from "../../vault/views";
import type { ViewId } from "../../vault/types";
import type { Hub } from "../hub/useHub";
import { Icon } from "../list/Icon";
import { KindSwitch } from "./KindSwitch";
import { LockedNotice } from "./LockedNotice";
import { SearchBox } from "./SearchBox";

const scopes: StripTab[] = [
  { id: "all", label: "全部" },
  { id: "pinned", label: "收藏" },
  { id: "recent", label: "最近" },
];

const UNFILED_CHIP = "\u0000unfiled";

export function MiniLayout({ hub, list }: { hub: Hub; list: ReactNode }) {
  const chips: StripTab[] = hub.folders.map((name) => ({ id: folderView(name), label: name }));
  if (hub.kind === "secret") chips.push({ id: UNFILED_CHIP, label: "未分类" });
  const activeChip = hub.view === "uncategorized" ? UNFILED_CHIP : hub.view;
  return (
    <>
      <div className="mini-top drag-region">
        <span className="traffic-lights" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
        <div className="mini-top-center">
          <KindSwitch kind={hub.kind} compact onSelect={hub.switchKind} />
          <TabStrip
            label="范围"
            tabs={scopes}
            activeId={hub.view}
            onSelect={(id) => hub.selectView(id as ViewId)}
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
      {chips.length > 0 && (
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
      )}
      {hub.accountPageLocked ? <LockedNotice mini /> : list}
      <footer className="status-bar">{hub.visible.length + " 条"}</footer>
    </>
  );
}
